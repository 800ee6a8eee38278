// The day and the time of a fast's start or end, joined the way each app language joins them:
// Chinese has no ASCII comma between them.
#include "widgets/WidgetTextBuilders.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSTimeZone.h"
#include "store/SharedPreference.h"
#include "widgetdata/LocalizationManager.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;
using foundation::NSDate;

namespace {

// Each test gets its own container, a UTC zone and a clock fixed at 12:00 on 2026-12-14, so
// "yesterday" and "today" never shift.
class FastTimeOfDay : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps concurrent test processes from sharing one directory.
        container_ = fs::temp_directory_path() / ("fast-time-of-day-" + std::to_string(getpid()));
        fs::create_directories(container_);
        foundation::NSFileManager::defaultManager().setContainerOverride(container_);
        foundation::NSTimeZone::setDefaultTimeZone("UTC");
        foundation::Clock::setNow(*NSDate::fromISO8601("2026-12-14T12:00:00Z"));
        // The localization manager is tied to the shared preferences, so setting the custom
        // language code below changes the language it reports.
        LocalizationManager::shared().assignSharedPreferences(SharedPreference::shared());
    }
    void TearDown() override {
        // The custom language is cleared so that later tests start from the default language.
        SharedPreference::shared().setCustomLanguageCode(std::nullopt);
        fs::remove_all(container_);
    }
    testsupport::ScopedEnvironment environment_;
    fs::path container_;
};

}  // namespace

TEST_F(FastTimeOfDay, DayAndTimeJoinedAsTheLanguageJoinsThem) {
    struct Case {
        const char* language;
        const char* startedYesterday;  // recorded in the device's zone
        const char* endedElsewhere;    // recorded three hours east of it
    };
    const Case cases[] = {
        {"en", "Yesterday, 2:05\u202FPM", "Today, 11:40\u202FAM GMT+3"},
        {"de", "gestern, 14:05", "heute, 11:40 GMT+3"},
        {"zh-Hans", "昨天 14:05", "今天 11:40 GMT+3"},
    };
    // 14:05 UTC on the 13th falls the day before the fixed now. 08:40 UTC on the 14th falls the
    // same day.
    const NSDate start = *NSDate::fromISO8601("2026-12-13T14:05:00Z");
    const NSDate end = *NSDate::fromISO8601("2026-12-14T08:40:00Z");
    for (const auto& c : cases) {
        SharedPreference::shared().setCustomLanguageCode(std::string(c.language));
        // The language is checked first, so a wrong string can't come from a language that failed
        // to apply.
        ASSERT_EQ(LocalizationManager::shared().currentLanguageCode(), c.language);
        EXPECT_EQ(fastTimeOfDayText(start, NSDate::now(), 0), c.startedYesterday) << c.language;
        // With 3 the text shows 08:40 UTC as 11:40 and appends GMT+3. With 0 no zone suffix
        // appears.
        EXPECT_EQ(fastTimeOfDayText(end, NSDate::now(), 3), c.endedElsewhere) << c.language;
    }
}
