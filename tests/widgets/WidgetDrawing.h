// What the widget view tests share: a fixed present moment in English and UTC, a widget view laid
// out with the font-free measurer, its expected dump, and the texts, images and links it draws.
#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSTimeZone.h"
#include "platform/ui/Layout.h"
#include "widgetdata/FourCirclesWidgetData.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "tests/platform/ui/FixedTextMeasurer.h"
#include "tests/support/ExpectedFile.h"
#include "tests/support/ScopedEnvironment.h"

namespace widget_drawing {

inline const foundation::NSDate kNow = *foundation::NSDate::fromISO8601("2026-12-14T12:00:00Z");
inline const std::string kScheme = std::string(HOST_APP_URL_SCHEME) + "://";

// The day with its fasting line on, 500 of 2,000 ml drunk, and a 16-hour fast begun an hour
// before kNow.
inline void addWaterAndRunningFast(FourCirclesWidgetData& d) {
    d.settings.isFastingWidgetOn = true;
    d.waterData = WaterData{500, 2000};
    FastingData f;
    f.startDate = kNow.dateByAddingTimeInterval(-3600);
    f.endDate = kNow.dateByAddingTimeInterval(15 * 3600);
    f.goal = 16;
    f.percent = f.absolutePercent = 1.0 / 16;
    d.fastingData = f;
}

// English, UTC and the clock stopped at kNow for each test.
class WidgetDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::NSLocale::setPreferredLanguages(std::vector<std::string>{"en"});
        foundation::NSTimeZone::setDefaultTimeZone("UTC");
        foundation::Clock::setNow(kNow);
    }
    testsupport::ScopedEnvironment environment_;
};

inline ui::DisplayList draw(const ui::View& v, ui::WidgetFamily family, ui::CGSize size) {
    jusk_test::FixedTextMeasurer m;
    ui::EnvironmentValues env;
    env.date = kNow;
    env.widgetFamily = family;
    return ui::layout(v, size, env, m);
}

inline void expectDump(const ui::DisplayList& l, const std::string& name) {
    jusk_test::expectMatchesFile(l.dump(), "tests/widgets/expected/" + name + ".txt");
}

inline std::vector<std::string> texts(const ui::DisplayList& l) {
    std::vector<std::string> out;
    for (const auto& c : l.commands)
        if (auto t = std::get_if<ui::DrawTextCommand>(&c)) out.push_back(t->text);
    return out;
}

inline std::vector<std::string> imageNames(const ui::DisplayList& l) {
    std::vector<std::string> out;
    for (const auto& c : l.commands)
        if (auto i = std::get_if<ui::DrawImageCommand>(&c)) out.push_back(i->name);
    return out;
}

inline std::vector<std::string> linkURLs(const ui::DisplayList& l) {
    std::vector<std::string> out;
    for (const auto& r : l.links) out.push_back(r.url);
    return out;
}

}  // namespace widget_drawing
