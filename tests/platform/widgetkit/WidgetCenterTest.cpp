#include "platform/widgetkit/WidgetCenter.h"

#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace widgetkit;

class WidgetCenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("widgetcenter-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "container.widgets.json").string();
        WidgetCenter::shared().setStateFilePath(path_);
    }
    void TearDown() override {
        WidgetCenter::shared().setStateFilePath(std::nullopt);
        foundation::Clock::setNow(std::nullopt);
        std::filesystem::remove_all(dir_);
    }
    WidgetConfigurationsResult current() {
        WidgetConfigurationsResult result;
        int calls = 0;
        WidgetCenter::shared().getCurrentConfigurations([&](WidgetConfigurationsResult r) {
            result = std::move(r);
            ++calls;
        });
        EXPECT_EQ(calls, 1);
        return result;
    }
    std::filesystem::path dir_;
    std::string path_;
};

TEST_F(WidgetCenterTest, NoStateFileMeansNoWidgets) {
    auto r = current();
    EXPECT_FALSE(r.error);
    EXPECT_TRUE(r.configurations.empty());
}

TEST_F(WidgetCenterTest, InstalledWidgetsComeBackInOrderOncePerConfiguration) {
    WidgetInfo small{"FourCirclesWidget", WidgetFamily::systemSmall, std::nullopt};
    WidgetInfo food{"Food Widget", WidgetFamily::systemLarge, "Recent"};
    ASSERT_TRUE(WidgetCenter::shared().addConfiguration(small));
    ASSERT_TRUE(WidgetCenter::shared().addConfiguration(food));
    ASSERT_TRUE(WidgetCenter::shared().addConfiguration(small));
    auto r = current();
    ASSERT_FALSE(r.error);
    EXPECT_EQ(r.configurations, (std::vector<WidgetInfo>{small, food}));
}

TEST_F(WidgetCenterTest, DamagedStateFileIsReportedAsAnError) {
    for (const char* text : {"{not json", "[1,2]", R"({"widgets":[{"kind":"X","family":"huge"}]})",
                             R"({"widgets":{"kind":"X"}})"}) {
        std::ofstream(path_) << text;
        auto r = current();
        ASSERT_TRUE(r.error) << text;
        EXPECT_FALSE(r.error->localizedDescription.empty());
        EXPECT_TRUE(r.configurations.empty());
    }
}

TEST_F(WidgetCenterTest, ReloadIsRecordedWithoutLosingInstalledWidgets) {
    WidgetInfo water{"WaterWidget", WidgetFamily::systemMedium, std::nullopt};
    ASSERT_TRUE(WidgetCenter::shared().addConfiguration(water));
    EXPECT_FALSE(WidgetCenter::shared().lastReloadRequest());
    auto now = foundation::NSDate::fromISO8601("2026-12-14T06:00:00Z");
    foundation::Clock::setNow(now);
    WidgetCenter::shared().reloadAllTimelines();
    EXPECT_EQ(WidgetCenter::shared().lastReloadRequest(), now);
    EXPECT_EQ(current().configurations, std::vector<WidgetInfo>{water});
}

}  // namespace
