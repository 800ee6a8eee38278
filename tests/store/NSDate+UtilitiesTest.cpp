/*
 * Checks the calendar-day helpers with the device in Berlin and the clock fixed at 10:00 on 14
 * December 2026, comparing results as UTC ISO 8601 strings. Tables of instants drive the day
 * boundaries, the day offsets and the relative day label, and they include both daylight-saving
 * change days. The label's wording comes from localization lookups that the test swaps in.
 */
#include "platform/foundation/AppLocalization.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSTimeZone.h"
#include "store/NSDate+Utilities.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

using foundation::Clock;
using foundation::NSDate;
using foundation::NSTimeZone;
using namespace NSDateUtilities;

namespace {

NSDate at(const char* iso) { return *NSDate::fromISO8601(iso); }

// The device in Berlin at a fixed moment, restored afterwards.
class DateUtilitiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(NSTimeZone::setDefaultTimeZone("Europe/Berlin"));
        // Every offset and label below is measured from this instant as now.
        Clock::setNow(at("2026-12-14T10:00:00+01:00"));
    }
    testsupport::ScopedEnvironment environment_;
};

}  // namespace

TEST_F(DateUtilitiesTest, DayBoundaries) {
    // Worked row: midnight on the 14th at +01:00 is 23:00Z on the 13th. The end of that day is
    // 23:59 local, which is 22:59Z and not 23:59:59. Local noon is 11:00Z.
    struct Case { const char* instant; const char* begin; const char* end; const char* noon; };
    // On 29 March the day starts in winter time but ends in summer time. 01:30Z on 25 October
    // falls after the switch back, so its day starts at 22:00Z under summer time and ends at
    // 22:59Z under winter time.
    const Case cases[] = {
        {"2026-12-14T00:00:00+01:00", "2026-12-13T23:00:00Z", "2026-12-14T22:59:00Z", "2026-12-14T11:00:00Z"},
        {"2026-12-14T23:59:59+01:00", "2026-12-13T23:00:00Z", "2026-12-14T22:59:00Z", "2026-12-14T11:00:00Z"},
        {"2026-12-14T23:59:30+01:00", "2026-12-13T23:00:00Z", "2026-12-14T22:59:00Z", "2026-12-14T11:00:00Z"},
        {"2026-12-14T23:30:00Z", "2026-12-14T23:00:00Z", "2026-12-15T22:59:00Z", "2026-12-15T11:00:00Z"},  // the 15th in Berlin
        {"2026-03-29T12:00:00+02:00", "2026-03-28T23:00:00Z", "2026-03-29T21:59:00Z", "2026-03-29T10:00:00Z"},  // spring forward
        {"2026-10-25T01:30:00Z", "2026-10-24T22:00:00Z", "2026-10-25T22:59:00Z", "2026-10-25T11:00:00Z"},       // fall back
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instant);
        const NSDate d = at(c.instant);
        EXPECT_EQ(beginOfDay(d).iso8601(), c.begin);
        EXPECT_EQ(dayDate(d), beginOfDay(d));
        EXPECT_EQ(endOfDay(d).iso8601(), c.end);
        EXPECT_EQ(exportDate(d).iso8601(), c.noon);
    }
}

TEST_F(DateUtilitiesTest, DayOffsets) {
    struct Case { const char* instant; int64_t fromNow; };
    // -261 counts calendar days from 28 March: 3 left in March, 244 for April to November and 14
    // in December.
    const Case cases[] = {
        {"2026-12-14T00:00:00+01:00", 0}, {"2026-12-14T23:59:59+01:00", 0}, {"2026-12-15T00:00:00+01:00", 1},
        {"2026-12-15T23:59:59+01:00", 1}, {"2026-12-13T23:59:59+01:00", -1}, {"2026-12-13T00:00:00+01:00", -1},
        {"2027-01-14T12:00:00+01:00", 31}, {"2026-03-28T12:00:00+01:00", -261},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instant);
        EXPECT_EQ(dayOffsetFromNow(at(c.instant)), c.fromNow);
    }
    // Across the spring change the day count stays whole.
    EXPECT_EQ(dayOffsetFromDate(at("2026-03-30T00:30:00+02:00"), at("2026-03-28T23:30:00+01:00")), 2);
    // The two instants are exactly 24 hours apart (22:30Z to 22:30Z) yet fall on dates two days
    // apart, so offsets count calendar dates. Swapping the arguments flips the sign.
    EXPECT_EQ(dayOffsetFromDate(at("2026-03-28T23:30:00+01:00"), at("2026-03-30T00:30:00+02:00")), -2);
}

TEST_F(DateUtilitiesTest, FormattedDayAndMonth) {
    // Every other key echoes back, which leaves only the three labels and the German date format
    // under test.
    foundation::AppLocalization::setStringLookup([](const std::string& key, const std::string&) {
        if (key == "today") return std::string("Heute");
        if (key == "tomorrow") return std::string("Morgen");
        if (key == "yesterday") return std::string("Gestern");
        return key;
    });
    foundation::AppLocalization::setLocaleLookup([] { return foundation::NSLocale::localeWithLocaleIdentifier("de"); });
    struct Case { const char* instant; const char* text; };
    // The last row is 00:30 on the 15th in Berlin, so it gets the tomorrow label although its UTC
    // date is the 14th.
    const Case cases[] = {
        {"2026-12-14T23:59:00+01:00", "Heute, 14. Dezember"},
        {"2026-12-15T00:00:00+01:00", "Morgen, 15. Dezember"},
        {"2026-12-13T08:00:00+01:00", "Gestern, 13. Dezember"},
        {"2026-12-16T08:00:00+01:00", "16. Dezember"},
        {"2026-12-14T23:30:00Z", "Morgen, 15. Dezember"},  // late in UTC is already tomorrow in Berlin
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instant);
        EXPECT_EQ(formattedDayAndMonth(at(c.instant)), c.text);
    }
    foundation::AppLocalization::setLocaleLookup([] { return foundation::NSLocale::localeWithLocaleIdentifier("en"); });
    foundation::AppLocalization::setStringLookup(nullptr);  // the main bundle's own tables
    // Reading the expected label from the bundle's own table keeps the check independent of that
    // table's wording. The English format puts the month before the day.
    const std::string tomorrow = foundation::NSBundle::mainBundle()->localizedStringForKey("tomorrow", std::nullopt, std::nullopt);
    EXPECT_EQ(formattedDayAndMonth(at("2026-12-15T09:00:00+01:00")), tomorrow + ", December 15");
}
