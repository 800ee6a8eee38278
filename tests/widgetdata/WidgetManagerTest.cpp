/*
 * Tests WidgetManager against widgetkit's WidgetCenter, whose configuration state lives in a JSON
 * file of each test's own. getWidgetConfigurationInfoWithSuccess must call exactly one of its two
 * blocks before it returns. Installed widget kinds come back under their Widget14 names with their
 * family, with duplicates collapsed and kinds it does not recognise dropped. A state file that
 * cannot be read goes to the failure block. The last test checks that reloadAllTimelines leaves a
 * reload request in the center.
 */
#include "widgetdata/WidgetManager.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using widgetkit::WidgetCenter;
using widgetkit::WidgetFamily;
using widgetkit::WidgetInfo;

class WidgetManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Naming the file after the current test gives each test its own state file.
        path_ = std::filesystem::temp_directory_path() /
                ("widgetmanager-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 ".json");
        // Any file left by an earlier run is removed before the center is pointed at the path, so
        // each test starts with no widgets installed.
        std::filesystem::remove(path_);
        WidgetCenter::shared().setStateFilePath(path_.string());
    }
    void TearDown() override { std::filesystem::remove(path_); }
    // The success answer; fails the test when the failure block is called instead.
    std::vector<WidgetManager::ConfigurationInfo> installed() {
        std::vector<WidgetManager::ConfigurationInfo> answer;
        int calls = 0;
        WidgetManager::shared().getWidgetConfigurationInfoWithSuccess(
            [&](std::vector<WidgetManager::ConfigurationInfo> infos) { answer = std::move(infos); ++calls; },
            [&](widgetkit::WidgetCenterError e) { ADD_FAILURE() << e.localizedDescription; ++calls; });
        // The count is checked right after the call returns, so an answer delivered later, or
        // delivered twice, fails here.
        EXPECT_EQ(calls, 1);
        return answer;
    }
    void install(const char* kind, WidgetFamily family) {
        ASSERT_TRUE(WidgetCenter::shared().addConfiguration(WidgetInfo{kind, family, std::nullopt}));
    }
    testsupport::ScopedEnvironment environment_;
    std::filesystem::path path_;
};

TEST_F(WidgetManagerTest, NoWidgetsInstalled) { EXPECT_TRUE(installed().empty()); }

TEST_F(WidgetManagerTest, NamesEachDistinctWidgetOnceWithItsFamily) {
    install("FourCirclesWidget", WidgetFamily::systemSmall);
    // Same kind and family as the line above, differing only in the third field; the expected list
    // still names FourCircles small once.
    ASSERT_TRUE(WidgetCenter::shared().addConfiguration({"FourCirclesWidget", WidgetFamily::systemSmall, "x"}));
    install("FourCirclesWidget", WidgetFamily::systemMedium);
    // "Food Widget" maps to Widget14Meals. "FoodWidget" and "SomebodyElsesWidget" below get no
    // entry.
    install("Food Widget", WidgetFamily::systemLarge);
    install("SomebodyElsesWidget", WidgetFamily::systemSmall);
    install("FoodWidget", WidgetFamily::systemMedium);
    install("OneCircleWidget", WidgetFamily::systemSmall);
    install("WaterWidget", WidgetFamily::systemMedium);
    install("FastingWidget", WidgetFamily::systemSmall);
    std::vector<WidgetManager::ConfigurationInfo> expected = {
        {{"Widget14FourCircles", "systemSmall"}}, {{"Widget14FourCircles", "systemMedium"}},
        {{"Widget14Meals", "systemLarge"}},       {{"Widget14OneCircle", "systemSmall"}},
        {{"Widget14Water", "systemMedium"}},      {{"Widget14Fasting", "systemSmall"}},
    };
    // Vector equality also checks order, so the answer must follow installation order.
    EXPECT_EQ(installed(), expected);
}

TEST_F(WidgetManagerTest, FrameworkErrorsGoToTheFailureBlock) {
    // The unparsable JSON makes the center's read fail, and the failure must arrive with a
    // description.
    std::ofstream(path_) << "{ damaged";
    int successes = 0, failures = 0;
    WidgetManager::shared().getWidgetConfigurationInfoWithSuccess(
        [&](std::vector<WidgetManager::ConfigurationInfo>) { ++successes; },
        [&](widgetkit::WidgetCenterError e) {
            ++failures;
            EXPECT_FALSE(e.localizedDescription.empty());
        });
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(failures, 1);
}

TEST_F(WidgetManagerTest, ReloadReachesTheWidgetCenter) {
    // A fresh state file has no reload request recorded.
    EXPECT_FALSE(WidgetCenter::shared().lastReloadRequest());
    WidgetManager::shared().reloadAllTimelines();
    EXPECT_TRUE(WidgetCenter::shared().lastReloadRequest());
}

}  // namespace
