#include "widgetdata/DateHelpers.h"
#include "widgetdata/LocalizationManager.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSTimeZone.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using foundation::Clock;
using foundation::NSBundle;
using foundation::NSDate;
using foundation::NSLocale;
using foundation::NSTimeZone;

namespace {

NSDate at(const char* iso) { return *NSDate::fromISO8601(iso); }

void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The device: a fixed present, a zone, a preferred language and a bundle with the day words.
// The shared language manager reads the language once per process, and ctest runs every test in
// a process of its own, so each test picks its language before its first lookup.
class DeviceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("lang-dates-" + std::to_string(getpid()));
        write(root_ / "en.lproj/Localizable.strings",
              "\"today\" = \"Today\"; \"tomorrow\" = \"Tomorrow\"; \"yesterday\" = \"Yesterday\";");
        write(root_ / "de.lproj/Localizable.strings",
              "\"today\" = \"Heute\"; \"tomorrow\" = \"Morgen\"; \"yesterday\" = \"Gestern\";");
        NSBundle::setMainBundlePath(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    void device(const char* now, const char* zone, const char* language) {
        Clock::setNow(at(now));
        ASSERT_TRUE(NSTimeZone::setDefaultTimeZone(zone));
        NSLocale::setPreferredLanguages(std::vector<std::string>{language});
    }
    testsupport::ScopedEnvironment environment_;
    fs::path root_;
};

}  // namespace

TEST_F(DeviceFixture, StartOfDayAndNextDayInTheDeviceZone) {
    device("2026-12-14T12:00:00Z", "Asia/Kolkata", "en");
    // 23:59 in Kolkata on the 14th is 18:29 UTC.
    EXPECT_EQ(Date::startOfDay(at("2026-12-14T18:29:00Z")), at("2026-12-13T18:30:00Z"));
    EXPECT_EQ(Date::startOfDay(at("2026-12-14T18:30:00Z")), at("2026-12-14T18:30:00Z"));
    EXPECT_EQ(Date::nextDay(at("2026-12-14T10:00:00Z")), at("2026-12-15T10:00:00Z"));
    EXPECT_EQ(Date::startOfDay(Date::nextDay(NSDate::now())), at("2026-12-14T18:30:00Z"));
    // A day of 23 hours: the next midnight after the spring change in Berlin.
    ASSERT_TRUE(NSTimeZone::setDefaultTimeZone("Europe/Berlin"));
    EXPECT_EQ(Date::startOfDay(Date::nextDay(at("2026-03-29T00:30:00+01:00"))), at("2026-03-30T00:00:00+02:00"));
}

TEST_F(DeviceFixture, DeviceOffsetAddsMinutesEvenToNegativeHours) {
    struct Case { const char* zone; float hours; };
    const Case cases[] = {
        {"Asia/Kolkata", 5.5f},        {"Asia/Kathmandu", 5.75f}, {"America/St_Johns", -2.5f},
        {"Pacific/Marquesas", -8.5f},  {"America/New_York", -5.0f}, {"UTC", 0.0f},
    };
    for (const Case& c : cases) {
        device("2026-12-14T12:00:00Z", c.zone, "en");
        EXPECT_EQ(deviceGMTOffsetHours(), c.hours) << c.zone;
    }
}

TEST_F(DeviceFixture, ShiftedToGMTOffset) {
    const NSDate d = at("2026-12-14T10:00:00Z");
    struct Case { const char* zone; float stored; double movedBy; };
    const Case cases[] = {
        {"Asia/Kolkata", 5.5f, 0},              // the same offset: unshifted
        {"Asia/Kolkata", 3.0f, -2.5 * 3600},
        {"Asia/Kathmandu", 5.75f, 0},
        {"Asia/Kathmandu", 5.5f, -0.25 * 3600},
        {"America/St_Johns", -2.5f, 0},         // -3:30 counts as -2.5
        {"America/St_Johns", -3.5f, -3600},
        {"UTC", -5.0f, -5 * 3600},
    };
    for (const Case& c : cases) {
        device("2026-12-14T12:00:00Z", c.zone, "en");
        EXPECT_EQ(shiftedToGMTOffset(d, c.stored).timeIntervalSinceDate(d), c.movedBy) << c.zone << " " << c.stored;
    }
}

// A fast keeps the offset of the moment it was recorded. Compared with the device zone's offset at
// that moment, a fast recorded here before a daylight-saving change still reads unshifted after
// it, while one recorded at another offset moves by what separated the zones then.
TEST_F(DeviceFixture, ShiftedToGMTOffsetAcrossADaylightSavingChange) {
    struct Case { const char* zone; const char* now; const char* date; float stored; double movedBy; };
    const Case cases[] = {
        // Spring: 20:30 CET on 29 March, read on the 31st in summer time.
        {"Europe/Berlin", "2025-03-31T10:00:00Z", "2025-03-29T19:30:00Z", 1.0f, 0},
        {"Europe/Berlin", "2025-03-31T10:00:00Z", "2025-03-29T19:30:00Z", 2.0f, 3600},
        {"Europe/Berlin", "2025-03-31T10:00:00Z", "2025-03-29T19:30:00Z", -4.0f, -5 * 3600},
        {"Europe/Berlin", "2025-03-31T10:00:00Z", "2025-03-30T19:30:00Z", 2.0f, 0},  // after the change
        // Autumn: 20:30 CEST on 25 October, read on the 27th in winter time.
        {"Europe/Berlin", "2025-10-27T10:00:00Z", "2025-10-25T18:30:00Z", 2.0f, 0},
        {"Europe/Berlin", "2025-10-27T10:00:00Z", "2025-10-25T18:30:00Z", 1.0f, -3600},
        // The southern hemisphere leaves summer time in April.
        {"Australia/Sydney", "2025-04-10T00:00:00Z", "2025-04-05T09:00:00Z", 11.0f, 0},
        {"Australia/Sydney", "2025-04-10T00:00:00Z", "2025-04-05T09:00:00Z", 10.0f, -3600},
        // Minutes still count as a positive fraction: Adelaide is +10:30 in summer, +9:30 after.
        {"Australia/Adelaide", "2025-04-10T00:00:00Z", "2025-04-05T09:00:00Z", 10.5f, 0},
    };
    for (const Case& c : cases) {
        device(c.now, c.zone, "en");
        const NSDate d = at(c.date);
        EXPECT_EQ(shiftedToGMTOffset(d, c.stored).timeIntervalSinceDate(d), c.movedBy)
            << c.zone << " " << c.date << " " << c.stored;
    }
}

TEST_F(DeviceFixture, TimeTextWithGMTOffsetEndings) {
    device("2026-12-14T12:00:00Z", "Asia/Kolkata", "de");
    const NSDate d = at("2026-12-14T10:00:00Z");  // 15:30 in Kolkata
    struct Case { float stored; const char* text; };
    const Case cases[] = {
        {5.5f, "15:30 GMT+5"}, {3.0f, "13:00 GMT+3"}, {0.0f, "10:00 GMT+0"}, {-5.0f, "05:00 GMT-5"},
        {5.75f, "15:45 GMT+5"},
    };
    for (const Case& c : cases) EXPECT_EQ(timeTextWithGMTOffset(d, c.stored), c.text) << c.stored;
}

TEST_F(DeviceFixture, RelativeDayWords) {
    device("2026-12-14T20:00:00Z", "UTC", "en");
    const NSDate now = NSDate::now();
    const double day = 86400;
    struct Case { double from; float offset; double reference; const char* text; };
    const Case cases[] = {
        {0, 0, 0, "Today"},
        {day, 0, 0, "Tomorrow"},
        {-day, 0, 0, "Yesterday"},
        {2 * day, 0, 0, "December 16"},
        {0, 0, -day, "December 14"},      // a reference that is not today: always the date
        // With an offset the words are judged at +5 (it is already the 15th there): 18:00 UTC
        // on the 14th is 23:00 of the 14th, yesterday; the reference is not consulted.
        {-2 * 3600, 5.5f, -day, "Yesterday"},
        {5 * 3600, 5.75f, -day, "Today"},
        {-21 * 3600, -3.5f, 0, "Yesterday"},  // the 13th at 23:00 UTC is 20:00 at -3
        {-30 * day, 2.0f, 0, "November 14"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Date::relativeDayText(now.dateByAddingTimeInterval(c.from), c.offset,
                                        now.dateByAddingTimeInterval(c.reference)),
                  c.text)
            << c.from << " " << c.offset;
    }
}

TEST_F(DeviceFixture, RelativeDayWordsComeFromTheTables) {
    device("2026-12-14T20:00:00Z", "UTC", "de");
    const NSDate now = NSDate::now();
    EXPECT_EQ(Date::relativeDayText(now, 0, now), "Heute");
    EXPECT_EQ(Date::relativeDayText(now.dateByAddingTimeInterval(86400), 0, now), "Morgen");
    EXPECT_EQ(Date::relativeDayText(now.dateByAddingTimeInterval(3 * 86400), 0, now), "17. Dezember");
}

namespace {

struct LocaleCase {
    const char* language;
    const char* monthAndDay;
    const char* time;
};

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.language; }

class MonthDayAndTimeTexts : public DeviceFixture, public ::testing::WithParamInterface<LocaleCase> {};

}  // namespace

TEST_P(MonthDayAndTimeTexts, AsEachLocaleWritesThem) {
    const LocaleCase& c = GetParam();
    device("2026-12-14T09:00:00Z", "Europe/Berlin", c.language);
    const NSDate d = at("2026-12-14T14:07:00Z");  // 15:07 in Berlin
    EXPECT_EQ(monthAndDayText(d), c.monthAndDay);
    EXPECT_EQ(timeText(d), c.time);
    EXPECT_EQ(Date::relativeDayText(d.dateByAddingTimeInterval(5 * 86400), 0, d),
              std::string(c.monthAndDay).replace(std::string(c.monthAndDay).find("14"), 2, "19"));
}

INSTANTIATE_TEST_SUITE_P(Languages, MonthDayAndTimeTexts,
                         ::testing::Values(LocaleCase{"en", "December 14", "3:07\u202fPM"},
                                           LocaleCase{"de", "14. Dezember", "15:07"},
                                           LocaleCase{"ru", "14 декабря", "15:07"},
                                           LocaleCase{"fr", "14 décembre", "15:07"},
                                           LocaleCase{"pt-BR", "14 de dezembro", "15:07"},
                                           LocaleCase{"uk", "December 14", "3:07\u202fPM"}),
                         [](const ::testing::TestParamInfo<LocaleCase>& info) {
                             std::string name = info.param.language;
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });
