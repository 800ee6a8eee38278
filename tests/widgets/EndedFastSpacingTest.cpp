// A fast that has ended, as both fasting views show it in every app language: a label and the
// timer or duration after it are parted by one blank, never two, whenever the fast ended.
#include "widgets/FastingView.h"
#include "widgets/WidgetTextBuilders.h"

#include "tests/widgetdata/InAppLanguage.h"
#include "tests/widgets/WidgetDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

using in_app_language::InAppLanguage;
using in_app_language::kNow;

namespace {

class EndedFastSpacing : public InAppLanguage {};

FourCirclesWidgetData endedFast(double endedMinutesAgo) {
    FourCirclesWidgetData s;
    s.settings.isFastingWidgetOn = true;
    FastingData f;
    f.endDate = kNow.dateByAddingTimeInterval(-endedMinutesAgo * 60);
    f.startDate = f.endDate.dateByAddingTimeInterval(-(16 * 60 + 30) * 60);
    f.goal = 16;
    f.isEnded = true;
    f.percent = f.absolutePercent = 1;
    s.fastingData = f;
    return s;
}

// The texts as a reader sees them: runs drawn one right after the other on a line are one text.
std::vector<std::string> drawnLines(const ui::DisplayList& l) {
    std::vector<std::string> lines;
    const ui::DrawTextCommand* last = nullptr;
    for (const auto& c : l.commands) {
        const auto* t = std::get_if<ui::DrawTextCommand>(&c);
        if (!t) continue;
        const bool follows = last && t->origin.y == last->origin.y &&
                             std::abs(t->origin.x - (last->origin.x + last->width)) < 0.5;
        if (follows) lines.back() += t->text;
        else lines.push_back(t->text);
        last = t;
    }
    return lines;
}

std::vector<std::string> withDoubleBlanks(const std::vector<std::string>& texts) {
    std::vector<std::string> found;
    for (const auto& t : texts) {
        if (t.find("  ") != std::string::npos) found.push_back(t);
    }
    return found;
}

}  // namespace

TEST_P(EndedFastSpacing, OneBlankBetweenALabelAndWhatFollows) {
    // Minutes, hours and days ago; 48 hours is where the timer gives way to a duration.
    for (double minutesAgo : {10.0, 5 * 60 + 7.0, 47 * 60 + 59.0, 48 * 60.0, 3 * 24 * 60 + 5 * 60 + 30.0}) {
        SCOPED_TRACE(minutesAgo);
        const auto s = endedFast(minutesAgo);
        const auto big = std::get<FastingBigViewState::Ended>(fastingBigViewState(kNow, s).value);
        const auto smallState = std::get<FastingSmallViewState::Ended>(fastingSmallViewState(s).value);
        EXPECT_EQ(big.sinceLastFastDate.has_value(), minutesAgo < 48 * 60);
        const std::vector<std::string> built = {big.lastFastStartedText, big.lastFastEndedText, big.sinceLastFastText,
                                                big.lastFastDurationText, smallState.elapsedText,
                                                smallState.lastFastDurationText};
        EXPECT_EQ(withDoubleBlanks(built), std::vector<std::string>{});

        const auto medium = drawnLines(widget_drawing::draw(FastingView(fastingBigViewState(kNow, s)),
                                                            ui::WidgetFamily::systemMedium, {334, 140}));
        EXPECT_EQ(withDoubleBlanks(medium), std::vector<std::string>{});
        // The label and its timer or duration are drawn on one line, one blank apart.
        const std::string label = localizedString("fasting.widget.label.elapsed");
        int labelled = 0;
        for (const std::string& line : medium) {
            EXPECT_NE(line, label) << "nothing follows the label";
            if (line.rfind(label + " ", 0) != 0) continue;
            ++labelled;
            EXPECT_GT(line.size(), label.size() + 1) << line;
        }
        EXPECT_EQ(labelled, 1);

        const auto small = drawnLines(widget_drawing::draw(FastingSmallView(fastingSmallViewState(s)),
                                                           ui::WidgetFamily::systemSmall, {140, 140}));
        EXPECT_EQ(withDoubleBlanks(small), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(AppLanguages, EndedFastSpacing, ::testing::ValuesIn(in_app_language::appLanguageCodes()),
                         in_app_language::testName);
