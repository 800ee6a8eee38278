/*
 * Checks the preference store that reads and writes the app group's preference suite, a
 * property-list file under a temporary container set through the file manager. Tests seed or
 * inspect that file directly with binary property-list serialization. They then check the getters
 * on absent, mistyped or damaged data, the keys each setter writes, writes from a forked process
 * seen by the shared instance, and a bundle naming no app group, where nothing is read or written.
 */
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "store/SharedPreference.h"
#include "tests/support/TempDir.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

using foundation::NSDate;
using foundation::NSFileManager;
using foundation::PropertyList;
using foundation::PropertyListSerialization;

namespace {

class SharedPreferenceTest : public ::testing::Test {
protected:
    // Points the container at this test's temporary directory, so suitePath() and the store both
    // resolve inside it.
    void SetUp() override { NSFileManager::defaultManager().setContainerOverride(container.path()); }

    std::filesystem::path suitePath() const {
        return container / "Library/Preferences/group.com.quorvane.tracker.plist";
    }
    // What the host app would have written into the suite.
    void writeSuite(const PropertyList::Dictionary& values) {
        std::filesystem::create_directories(suitePath().parent_path());
        ASSERT_TRUE(PropertyListSerialization::writeFile(suitePath(), PropertyList(values),
                                                         foundation::PropertyListFormat::binary));
    }
    PropertyList::Dictionary readSuite() const {
        auto read = PropertyListSerialization::readFile(suitePath());
        // A missing or unreadable file reads as an empty dictionary, so whole-file comparisons
        // still work when nothing was written.
        return read ? read.value->asDictionary() : PropertyList::Dictionary{};
    }

    testsupport::ScopedEnvironment environment;
    testsupport::TempDir container;
};

// Asserts every getter's absent answer: false, zero, an empty optional or an empty dictionary.
// Tests reuse it after clearing, damaging or bypassing the suite.
void expectAllAbsent(const SharedPreference& p) {
    EXPECT_FALSE(p.isWaterWidgetEnabled());
    EXPECT_FALSE(p.isFastingWidgetEnabled());
    EXPECT_FALSE(p.savedInfoDate());
    EXPECT_EQ(p.energyUnit(), 0);
    EXPECT_EQ(p.waterPercent(), 0.0f);
    EXPECT_FALSE(p.breakdownByMeals());
    EXPECT_FALSE(p.isCalculatorFinished());
    EXPECT_FALSE(p.isNetCarbsMode());
    EXPECT_FALSE(p.isActivitiesToGoalsIsOff());
    EXPECT_EQ(p.lastWaterServing(), 0);
    EXPECT_FALSE(p.isCarbsPriority());
    EXPECT_FALSE(p.systemLanguageCode());
    EXPECT_FALSE(p.customLanguageCode());
    for (float v : {p.caloriesGoal(), p.carbsGoal(), p.proteinGoal(), p.fatGoal(), p.caloriesLeft(), p.carbsLeft(),
                    p.proteinLeft(), p.fatLeft()})
        EXPECT_EQ(v, 0.0f);
    EXPECT_TRUE(p.widgetTypes().empty());
}

}  // namespace

TEST_F(SharedPreferenceTest, EmptySuiteAnswersTheAbsentValues) {
    SharedPreference p;
    ASSERT_TRUE(p.sharedDefaults());
    expectAllAbsent(p);
    writeSuite({{"unrelated", 1}});
    expectAllAbsent(p);
}

TEST_F(SharedPreferenceTest, StoredKindsAreConverted) {
    const NSDate day = *NSDate::fromISO8601("2026-12-14T00:00:00Z");
    // Each value is stored as a kind other than the getter's own. 1 and 0 read as booleans, and
    // integer 5 reads as the string "5". An array under a dictionary key reads as empty, 2.9 as 2,
    // "0.25" as 0.25f and "YES" as true. A non-date under the date key comes back unchanged.
    writeSuite({{"calculatorfinish", 1}, {"kJuskWaterWidget", 0}, {"kJuskFastingWidget", true},
                {"custom_language_code", 5}, {"user_language_code", "de"}, {"widget_types", PropertyList::Array{1, 2}},
                {"last_water_serving", 2.9}, {"kCaloriesGoal", 1800}, {"kJuskWaterPercent", "0.25"},
                {"kJuskDay", "not a date"}, {"is_carbs_priority", "YES"}});
    SharedPreference p;
    EXPECT_TRUE(p.isCalculatorFinished());
    EXPECT_FALSE(p.isWaterWidgetEnabled());
    EXPECT_TRUE(p.isFastingWidgetEnabled());
    EXPECT_EQ(p.customLanguageCode(), "5");
    EXPECT_EQ(p.systemLanguageCode(), "de");
    EXPECT_TRUE(p.widgetTypes().empty());
    EXPECT_EQ(p.lastWaterServing(), 2);
    EXPECT_EQ(p.caloriesGoal(), 1800.0f);
    EXPECT_EQ(p.waterPercent(), 0.25f);
    EXPECT_EQ(p.savedInfoDate(), PropertyList("not a date"));  // returned as stored
    EXPECT_TRUE(p.isCarbsPriority());

    // Rewriting the file under the same object changes its answers, so no value is kept from the
    // first read. A dictionary now passes through for widget types.
    writeSuite({{"calculatorfinish", 0}, {"kJuskDay", day}, {"widget_types", PropertyList::Dictionary{{"a", 1}}}});
    EXPECT_FALSE(p.isCalculatorFinished());
    EXPECT_EQ(p.savedInfoDate(), PropertyList(day));
    EXPECT_EQ(p.widgetTypes().at("a"), PropertyList(1));
}

TEST_F(SharedPreferenceTest, SettersWriteUnderTheHostAppsKeys) {
    SharedPreference p;
    const NSDate day = *NSDate::fromISO8601("2026-12-14T00:00:00Z");
    p.setIsWaterWidgetEnabled(true);
    p.setIsFastingWidgetEnabled(true);
    p.setSavedInfoDate(day);
    p.setEnergyUnit(2);
    p.setWaterPercent(0.5f);
    p.setBreakdownByMeals(true);
    p.setIsCalculatorFinished(true);
    p.setIsNetCarbsMode(true);
    p.setIsActivitiesToGoalsIsOff(true);
    p.setLastWaterServing(1);
    p.setIsCarbsPriority(true);
    p.setSystemLanguageCode(std::string("fr"));
    p.setCustomLanguageCode(std::string("es-MX"));
    p.setCaloriesGoal(1800);
    p.setCarbsGoal(25);
    p.setProteinGoal(100);
    p.setFatGoal(140);
    p.setCaloriesLeft(-50);
    p.setCarbsLeft(5);
    p.setProteinLeft(6);
    p.setFatLeft(7);
    p.setWidgetTypes({{"Widget14Water", "small"}});
    p.synchronize();

    // Goals and left values are stored as doubles and the water serving as an integer. The getters
    // below read back what was written, including a negative left value.
    const PropertyList::Dictionary expected = {
        {"kJuskWaterWidget", true}, {"kJuskFastingWidget", true}, {"kJuskDay", day}, {"kJuskEnergyUnits", 2},
        {"kJuskWaterPercent", 0.5}, {"kJuskBreakdownByMeals", true}, {"calculatorfinish", true},
        {"kCountNetCarbsMode", true}, {"activity_goals_is_off", true}, {"last_water_serving", 1},
        {"is_carbs_priority", true}, {"user_language_code", "fr"}, {"custom_language_code", "es-MX"},
        {"kCaloriesGoal", 1800.0}, {"kCarbsGoal", 25.0}, {"kProteinGoal", 100.0}, {"kFatGoal", 140.0},
        {"kCaloriesLeft", -50.0}, {"kCarbsLeft", 5.0}, {"kProteinLeft", 6.0}, {"kFatLeft", 7.0},
        {"widget_types", PropertyList::Dictionary{{"Widget14Water", "small"}}},
    };
    EXPECT_EQ(readSuite(), expected);
    EXPECT_EQ(p.caloriesLeft(), -50.0f);
    EXPECT_EQ(p.customLanguageCode(), "es-MX");

    // An empty optional removes the key rather than storing a value. The reads below follow
    // without another synchronize call.
    p.setCustomLanguageCode(std::nullopt);
    p.setSavedInfoDate(std::nullopt);
    EXPECT_FALSE(readSuite().contains("custom_language_code"));
    EXPECT_FALSE(readSuite().contains("kJuskDay"));
}

TEST_F(SharedPreferenceTest, SeesWhatAnotherProcessWroteBetweenTwoReads) {
    // The process-wide instance is read before the fork, so a later change can only come from
    // rereading the file that the child writes.
    SharedPreference& p = SharedPreference::shared();
    EXPECT_FALSE(p.isWaterWidgetEnabled());
    EXPECT_EQ(p.lastWaterServing(), 0);

    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    // In the child a separate store object writes two values. _exit skips the exit handlers and
    // static destructors the forked copy inherited, and the exit status reports whether the child
    // read its own write back.
    if (child == 0) {
        // The host app: its own preference object, its own writes.
        SharedPreference host;
        host.setIsWaterWidgetEnabled(true);
        host.setLastWaterServing(2);
        ::_exit(host.isWaterWidgetEnabled() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // The parent's reads mean something only after the child exited normally with status 0.
    ASSERT_EQ(WEXITSTATUS(status), 0);

    EXPECT_TRUE(p.isWaterWidgetEnabled());
    EXPECT_EQ(p.lastWaterServing(), 2);
}

TEST_F(SharedPreferenceTest, DamagedSuiteFileAnswersTheAbsentValues) {
    std::filesystem::create_directories(suitePath().parent_path());
    const std::string whole = *PropertyListSerialization::dataWithPropertyList(
        PropertyList(PropertyList::Dictionary{{"kJuskWaterWidget", true}}), foundation::PropertyListFormat::binary);
    SharedPreference p;
    // Four damaged contents: empty, the first half of a valid binary plist, an unclosed XML plist,
    // and three NUL bytes. The NUL string needs an explicit length because a C string would stop
    // at the first NUL.
    for (const std::string& bytes : {std::string(), whole.substr(0, whole.size() / 2), std::string("<plist><dict>"),
                                     std::string("\0\0\0", 3)}) {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the getters read.
        std::ofstream(suitePath(), std::ios::binary | std::ios::trunc) << bytes;
        expectAllAbsent(p);
    }
}

TEST_F(SharedPreferenceTest, NoAppGroupMeansAbsentValuesAndNoWrites) {
    // The Info.plist below holds only a bundle identifier, so the main bundle names no app group.
    testsupport::TempDir bundle;
    std::ofstream(bundle / "Info.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>x</string></dict></plist>)";
    // Made while the main bundle names no group; used afterwards.
    SharedPreference p = [&] {
        // The environment restores the main bundle path when the lambda returns, so only the
        // construction sees the group-less bundle.
        testsupport::ScopedEnvironment environment;
        foundation::NSBundle::setMainBundlePath(bundle.path());
        return SharedPreference();
    }();

    EXPECT_FALSE(p.sharedDefaults());
    writeSuite({{"kJuskWaterWidget", true}});  // even a suite on disk is not consulted
    expectAllAbsent(p);
    p.setIsWaterWidgetEnabled(false);
    p.setCustomLanguageCode(std::string("de"));
    p.setWidgetTypes({{"a", 1}});
    p.synchronize();
    // The suite still holds only the seeded key, and the preferences directory holds just that one
    // file. So neither the setters nor synchronize wrote to the suite or beside it.
    EXPECT_EQ(readSuite(), (PropertyList::Dictionary{{"kJuskWaterWidget", true}}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(suitePath().parent_path()),
                            std::filesystem::directory_iterator()), 1);
}
