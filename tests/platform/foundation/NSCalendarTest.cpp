/*
 * Checks time zone lookup and NSCalendar's day arithmetic in chosen zones, with instants written
 * and compared as UTC ISO 8601 text. The Berlin cases cross the switch to summer time, which
 * exposes the 23-hour day and arithmetic that follows the wall clock. The today, tomorrow and
 * yesterday checks fix the clock so they do not depend on when the tests run.
 */
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSCalendar.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

using namespace foundation;

namespace {
// Both helpers dereference the optional, so a bad date string or zone name here breaks the test
// itself.
NSDate at(const char* iso) { return *NSDate::fromISO8601(iso); }
NSCalendar in(const char* zone) { return NSCalendar(*NSTimeZone::timeZoneWithName(zone)); }
}  // namespace

TEST(NSTimeZone, NamesAndOffsets) {
    EXPECT_FALSE(NSTimeZone::timeZoneWithName("Not/AZone"));
    auto berlin = NSTimeZone::timeZoneWithName("Europe/Berlin");
    ASSERT_TRUE(berlin);
    EXPECT_EQ(berlin->secondsFromGMTForDate(at("2026-01-15T12:00:00Z")), 3600);
    EXPECT_EQ(berlin->secondsFromGMTForDate(at("2026-07-15T12:00:00Z")), 7200);
    // -19800 seconds is 5.5 hours behind UTC, the same in summer and in winter.
    EXPECT_EQ(NSTimeZone::timeZoneForSecondsFromGMT(-19800).secondsFromGMTForDate(at("2026-07-15T12:00:00Z")), -19800);
}

TEST(NSTimeZone, DefaultZoneCanBeReplaced) {
    testsupport::ScopedEnvironment environment;
    // An unknown zone name is rejected.
    EXPECT_FALSE(NSTimeZone::setDefaultTimeZone("Not/AZone"));
    ASSERT_TRUE(NSTimeZone::setDefaultTimeZone("America/New_York"));
    EXPECT_EQ(NSTimeZone::defaultTimeZone().name(), "America/New_York");
    EXPECT_EQ(NSCalendar::currentCalendar().timeZone().name(), "America/New_York");
    NSTimeZone::resetDefaultTimeZone();
    EXPECT_EQ(NSTimeZone::defaultTimeZone().name(), "UTC");  // the tests run with TZ=UTC
}

TEST(NSCalendar, StartOfDayFollowsTheZone) {
    struct Case { const char* zone; const char* instant; const char* start; };
    // Kolkata is 5:30 ahead, so 18:29 UTC is 23:59 local time, and that day began at 18:30 UTC the
    // evening before. Berlin's day of the spring change still starts at 23:00 UTC, one hour ahead
    // as in winter.
    const Case cases[] = {
        {"UTC", "2026-12-14T23:59:59Z", "2026-12-14T00:00:00Z"},
        {"Europe/Berlin", "2026-12-14T23:30:00Z", "2026-12-14T23:00:00Z"},   // already the 15th in Berlin
        {"Asia/Kolkata", "2026-12-14T18:29:00Z", "2026-12-13T18:30:00Z"},
        {"Europe/Berlin", "2026-03-29T12:00:00Z", "2026-03-28T23:00:00Z"},   // the 23-hour day
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.instant);
        EXPECT_EQ(in(c.zone).startOfDayForDate(at(c.instant)).iso8601(), c.start);
    }
}

TEST(NSCalendar, ComponentsAndBack) {
    auto cal = in("Europe/Berlin");
    auto c = cal.components(NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay | NSCalendarUnitHour |
                                NSCalendarUnitMinute | NSCalendarUnitSecond | NSCalendarUnitWeekday,
                            at("2026-12-14T05:58:24Z"));
    EXPECT_EQ(c.year, 2026);
    EXPECT_EQ(c.month, 12);
    EXPECT_EQ(c.day, 14);
    // 05:58 UTC is 06:58 in Berlin winter time.
    EXPECT_EQ(c.hour, 6);
    EXPECT_EQ(c.minute, 58);
    EXPECT_EQ(c.second, 24);
    // Weekdays count from Sunday as 1.
    EXPECT_EQ(c.weekday, 2);  // a Monday

    auto onlyDay = cal.components(NSCalendarUnitDay, at("2026-12-14T05:58:24Z"));
    // Units that were not asked for stay empty.
    EXPECT_FALSE(onlyDay.year);
    EXPECT_EQ(onlyDay.day, 14);

    NSDateComponents evening{.year = 2026, .month = 12, .day = 14, .hour = 23, .minute = 59, .second = 0};
    EXPECT_EQ(cal.dateFromComponents(evening)->iso8601(), "2026-12-14T22:59:00Z");
    NSDateComponents rollover{.year = 2026, .month = 3, .day = 0};
    // Day 0 rolls back to the last day of the previous month, and its Berlin midnight is 23:00 UTC
    // the evening before.
    EXPECT_EQ(cal.dateFromComponents(rollover)->iso8601(), "2026-02-27T23:00:00Z");
}

TEST(NSCalendar, AddingDaysKeepsWallTimeAcrossDST) {
    auto cal = in("Europe/Berlin");
    // 12:00 on the 28th plus one day is 12:00 on the 29th: 23 hours later.
    auto next = cal.dateByAddingUnit(NSCalendarUnitDay, 1, at("2026-03-28T11:00:00Z"));
    EXPECT_EQ(next->iso8601(), "2026-03-29T10:00:00Z");
    auto diff = cal.components(NSCalendarUnitDay, cal.startOfDayForDate(at("2026-03-28T11:00:00Z")),
                               cal.startOfDayForDate(at("2026-04-02T11:00:00Z")));
    // Counting between starts of days gives whole days, even though one of those days has only 23
    // hours.
    EXPECT_EQ(diff.day, 5);
    auto back = cal.components(NSCalendarUnitDay | NSCalendarUnitHour, at("2026-04-02T11:00:00Z"), at("2026-03-28T10:00:00Z"));
    // Going from the later date to the earlier one gives negative components.
    EXPECT_EQ(back.day, -5);
    EXPECT_EQ(back.hour, -2);  // 13:00 summer time back to 11:00 winter time
}

TEST(NSCalendar, TodayTomorrowYesterdayUseTheClock) {
    testsupport::ScopedEnvironment environment;
    Clock::setNow(at("2026-12-14T22:30:00Z"));  // 23:30 in Berlin
    auto cal = in("Europe/Berlin");
    struct Case { const char* date; bool today, tomorrow, yesterday; };
    // Today in Berlin runs from 23:00 UTC the day before until 22:59:59 UTC. One second on either
    // side falls into yesterday or tomorrow, and two days ahead is none of them.
    const Case cases[] = {
        {"2026-12-13T23:00:00Z", true, false, false},
        {"2026-12-14T22:59:59Z", true, false, false},
        {"2026-12-14T23:00:00Z", false, true, false},
        {"2026-12-13T22:59:59Z", false, false, true},
        {"2026-12-16T12:00:00Z", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(cal.isDateInToday(at(c.date)), c.today);
        EXPECT_EQ(cal.isDateInTomorrow(at(c.date)), c.tomorrow);
        EXPECT_EQ(cal.isDateInYesterday(at(c.date)), c.yesterday);
    }
}
