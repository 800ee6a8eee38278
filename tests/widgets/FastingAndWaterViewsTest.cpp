// The fasting ring and line, the fasting views and the water views, laid out in widget-sized
// canvases with a font-free measurer and compared with expected dumps; links checked by area.
#include "widgets/FastingCircle.h"
#include "widgets/FastingView.h"
#include "widgets/WaterView.h"
#include "widgets/WidgetTextBuilders.h"

#include <gtest/gtest.h>

#include "tests/widgets/WidgetDrawing.h"

using namespace ui;
using namespace widget_drawing;
using foundation::NSDate;

namespace {

using FastingAndWaterViews = WidgetDrawingTest;

// A widget's content area: the family's canvas less the entry view's padding of 15.
const CGSize kSmall{140, 140}, kMedium{334, 140};

// The start lies startedHoursAgo before kNow and the end 16 hours after the start. Both percents
// are hours over 16, so 2 hours gives 0.125 and 20 hours gives 1.25, past the goal.
FourCirclesWidgetData snapshotWithFast(bool ended, bool feeding, double startedHoursAgo = 2) {
    FourCirclesWidgetData s;
    s.settings.isFastingWidgetOn = true;
    FastingData f;
    f.startDate = kNow.dateByAddingTimeInterval(-startedHoursAgo * 3600);
    f.endDate = f.startDate.dateByAddingTimeInterval(16 * 3600);
    f.goal = 16;
    f.isEnded = ended;
    f.isFeeding = feeding;
    f.percent = f.absolutePercent = startedHoursAgo / 16;
    s.fastingData = f;
    return s;
}

// Only the water settings and amounts are filled in, and the fasting widget stays off. WaterData
// takes the amount left first and the goal second.
FourCirclesWidgetData snapshotWithWater(double goal, double left, WaterUnit unit, WaterPortion last) {
    FourCirclesWidgetData s;
    s.settings.waterUnit = unit;
    s.settings.lastWaterServing = last;
    s.waterData = WaterData{left, goal};
    return s;
}

}  // namespace

TEST_F(FastingAndWaterViews, FastingViewsInEachState) {
    struct Case { const char* name; std::optional<FourCirclesWidgetData> s; };
    const Case cases[] = {
        {"none", std::nullopt},
        {"ended", snapshotWithFast(true, false, 20)},
        {"fasting", snapshotWithFast(false, false)},
        {"feeding", snapshotWithFast(true, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayList small = draw(FastingSmallView(fastingSmallViewState(c.s)), WidgetFamily::systemSmall, kSmall);
        expectDump(small, std::string("fasting-small-") + c.name);
        EXPECT_EQ(small.widgetURL, kScheme + "widget/fasting/open");
        EXPECT_EQ(linkURLs(small), std::vector<std::string>{kScheme + "widget/fasting/"});
        // Having no snapshot counts as not running, so the none case expects the play icon.
        bool running = c.s && !c.s->fastingData->isEnded;
        EXPECT_EQ(imageNames(small), std::vector<std::string>{running ? "ios14_widget_close" : "ios14_widget_play"});

        // The medium view's state is built against kNow, the same instant the snapshots are
        // measured from.
        DisplayList medium = draw(FastingView(fastingBigViewState(kNow, c.s)), WidgetFamily::systemMedium, kMedium);
        expectDump(medium, std::string("fasting-medium-") + c.name);
        EXPECT_EQ(medium.widgetURL, kScheme + "widget/fasting/open");
        // The line and the button both open the fasting screen.
        EXPECT_EQ(linkURLs(medium), (std::vector<std::string>{kScheme + "widget/fasting/open",
                                                              kScheme + "widget/fasting/open"}));
    }
}

TEST_F(FastingAndWaterViews, FastingRingAndLineByState) {
    struct Case { const char* name; std::optional<FourCirclesWidgetData> s; std::string icon; };
    auto ended = snapshotWithFast(true, false, 20);
    const Case cases[] = {
        {"none", std::nullopt, "ios14_widget_play"},
        {"fasting", snapshotWithFast(false, false), "ios14_widget_close"},
        {"feeding", snapshotWithFast(true, true), "ios14_widget_play"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<NSDate> timer;
        // The timer is set one second past the fast's end and only when there is fasting data, so
        // the none case has no timer.
        if (c.s && c.s->fastingData) timer = c.s->fastingData->endDate.dateByAddingTimeInterval(1);
        FastingCircle ring(fastingPercent(c.s), fastingGoalHoursText(c.s), fastingLineDescribeText(c.s), timer,
                           fastingCircleState(c.s));
        DisplayList l = draw(ring, WidgetFamily::systemSmall, kSmall);
        expectDump(l, std::string("fasting-ring-") + c.name);
        EXPECT_EQ(l.widgetURL, kScheme + "widget/fasting/open");
        EXPECT_EQ(imageNames(l), std::vector<std::string>{c.icon});
    }
    // A line with nothing to show draws nothing but stays a link.
    DisplayList none = draw(FastingLine(0.4, FastingCircleState::none, std::nullopt, "", kScheme + "widget/fasting/",
                                        Color("Fasting"), 16)
                                .body()
                                .frame(300, 16),
                            WidgetFamily::systemMedium, {300, 16});
    // Nothing is drawn for state none, yet the frame still carries its link.
    EXPECT_TRUE(none.commands.empty());
    EXPECT_EQ(linkURLs(none), std::vector<std::string>{kScheme + "widget/fasting/"});
}

TEST_F(FastingAndWaterViews, WaterViewIconsAndLinksPerUnitAndLastPortion) {
    struct Case {
        const char* name;
        std::optional<FourCirclesWidgetData> s;
        std::string smallIcon, smallURL, mediumBottle, largeBottle;
    };
    // The small widget opens the add link for the last portion: small is 0, medium is 1 and large
    // is 2. Only cups change the medium view's icons to cup_medium and cup_large. Ounces,
    // millilitres and the unlisted unit 7 all keep the bottle pair.
    const Case cases[] = {
        {"no-data", std::nullopt, "ios14_widget_water_cup_small", "widget/water/add/0", "ios14_widget_water_bottle",
         "ios14_widget_water_bottle_large"},
        {"cups-large", snapshotWithWater(8, 2.5, WaterUnit::cup, WaterPortion::large), "ios14_widget_water_cup_large",
         "widget/water/add/2", "ios14_widget_water_cup_medium", "ios14_widget_water_cup_large"},
        {"ounces-large", snapshotWithWater(64, 20, WaterUnit::flOz, WaterPortion::large),
         "ios14_widget_water_bottle_large", "widget/water/add/2", "ios14_widget_water_bottle",
         "ios14_widget_water_bottle_large"},
        {"ml-medium-over", snapshotWithWater(2000, -250, WaterUnit::ml, WaterPortion::medium),
         "ios14_widget_water_bottle", "widget/water/add/1", "ios14_widget_water_bottle",
         "ios14_widget_water_bottle_large"},
        {"odd-unit-small", snapshotWithWater(2000, 500, static_cast<WaterUnit>(7), WaterPortion::small),
         "ios14_widget_water_cup_small", "widget/water/add/0", "ios14_widget_water_bottle",
         "ios14_widget_water_bottle_large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // On the small view the whole widget adds a portion, while the line inside it links to the
        // plain water screen.
        DisplayList small = draw(WaterView(c.s), WidgetFamily::systemSmall, kSmall);
        expectDump(small, std::string("water-small-") + c.name);
        EXPECT_EQ(imageNames(small), std::vector<std::string>{c.smallIcon});
        EXPECT_EQ(small.widgetURL, kScheme + c.smallURL);
        EXPECT_EQ(linkURLs(small), std::vector<std::string>{kScheme + "widget/water"});  // the line

        // The medium view's links run in order: the line first, then the three add buttons for
        // portions 0, 1 and 2.
        DisplayList medium = draw(WaterView(c.s), WidgetFamily::systemMedium, kMedium);
        expectDump(medium, std::string("water-medium-") + c.name);
        EXPECT_EQ(imageNames(medium),
                  (std::vector<std::string>{"ios14_widget_water_cup_small", c.mediumBottle, c.largeBottle}));
        EXPECT_EQ(medium.widgetURL, kScheme + "widget/water");
        EXPECT_EQ(linkURLs(medium),
                  (std::vector<std::string>{kScheme + "widget/water", kScheme + "widget/water/add/0",
                                            kScheme + "widget/water/add/1", kScheme + "widget/water/add/2"}));
        // The three icons sit left to right.
        ASSERT_EQ(medium.links.size(), 4u);
        // Index 0 is the line, so only indexes 1 to 3 are compared, and the size check above keeps
        // them in range.
        EXPECT_LT(medium.links[1].rect.origin.x, medium.links[2].rect.origin.x);
        EXPECT_LT(medium.links[2].rect.origin.x, medium.links[3].rect.origin.x);
    }
}

// The fill is (goal − left) / goal, capped at 1. For 2000 and −250 it is 2250 / 2000, capped to 1,
// and over goal. For 2000 and 0 it is exactly 1 but not over. A goal of 0 gives 0. For 2000 and
// 2500 it is −0.25, because nothing raises a negative fill to 0.
TEST_F(FastingAndWaterViews, WaterViewFillAndOverGoal) {
    struct Case { double goal, left; double pct; bool over; };
    const Case cases[] = {{2000, -250, 1, true}, {2000, 0, 1, false}, {2000, 2000, 0, false}, {0, 0, 0, false},
                          {2000, 2500, -0.25, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        WaterView v(snapshotWithWater(c.goal, c.left, WaterUnit::ml, WaterPortion::small));
        EXPECT_DOUBLE_EQ(v.pct, c.pct);
        EXPECT_EQ(v.isOverGoal, c.over);
    }
    // Without water data the fill is 0, but the last-portion icon still comes from the settings.
    FourCirclesWidgetData noWater;
    noWater.settings.waterUnit = WaterUnit::cup;
    noWater.settings.lastWaterServing = WaterPortion::large;
    WaterView v(noWater);
    EXPECT_EQ(v.pct, 0);
    EXPECT_FALSE(v.isOverGoal);
    EXPECT_EQ(v.lastPortionIconId(), "ios14_widget_water_cup_large");
}

TEST_F(FastingAndWaterViews, WaterRingKeepsItsSegmentAndPlus) {
    // With every amount at zero, the dump and the single plus image show that the ring's segment
    // and plus button are still drawn.
    WaterCircle ring{0, "0 milliliters", "0 ml", "left", 0, 0, "Water", " of goal", "",
                     Color("WaterEmptyLine"), Color("Water"), kScheme + "widget/water/open"};
    DisplayList l = draw(ring, WidgetFamily::systemSmall, kSmall);
    expectDump(l, "water-ring-empty");
    EXPECT_EQ(l.widgetURL, kScheme + "widget/water/open");
    EXPECT_EQ(imageNames(l), std::vector<std::string>{"ios14_widget_plus_small"});
}
