// The fasting and water texts, states and fractions, in English, at a fixed present moment in UTC.
#include "widgets/WidgetTextBuilders.h"

#include <gtest/gtest.h>

#include "tests/widgets/WidgetDrawing.h"

using foundation::NSDate;
using widget_drawing::kNow;

namespace {

// English, UTC and the clock stopped at 2026-12-14T12:00:00Z.
class WidgetTextBuilders : public widget_drawing::WidgetDrawingTest {};

// Every helper below starts from this snapshot: the fasting switch on, and no fast and no water
// recorded, which the "no fast" and "no water data" cases rely on.
FourCirclesWidgetData snapshot() {
    FourCirclesWidgetData s;
    s.settings.isFastingWidgetOn = true;
    return s;
}

// A 16-hour fast that started `startedHoursAgo` hours before now.
FastingData fast(double startedHoursAgo, bool ended = false, bool feeding = false) {
    // The end is always 16 hours after the start, so fast(2) has 14 hours left and fast(20) passed
    // its end 4 hours ago; the percents are fixed at one half, and tests that need another value
    // overwrite absolutePercent.
    FastingData f;
    f.startDate = kNow.dateByAddingTimeInterval(-startedHoursAgo * 3600);
    f.endDate = f.startDate.dateByAddingTimeInterval(16 * 3600);
    f.goal = 16;
    f.isEnded = ended;
    f.isFeeding = feeding;
    f.percent = 0.5;
    f.absolutePercent = 0.5;
    return f;
}

FourCirclesWidgetData withFast(FastingData f) {
    auto s = snapshot();
    s.fastingData = f;
    return s;
}

FourCirclesWidgetData withWater(double goal, double left, WaterUnit unit = WaterUnit::ml) {
    auto s = snapshot();
    s.settings.waterUnit = unit;
    // WaterData takes what is left first and the goal second, the reverse of this helper's
    // parameters; what was drunk is goal minus left, so withWater(2000, -250) means 2250 ml drunk.
    s.waterData = WaterData{left, goal};
    return s;
}

}  // namespace

TEST_F(WidgetTextBuilders, WithoutSnapshotEverythingIsNeutral) {
    // An empty snapshot: every builder must still answer, with a none state, empty texts, zero
    // percents and the plain "consumed" title.
    OptionalSnapshot none;
    EXPECT_TRUE(std::holds_alternative<FastingSmallViewState::None>(fastingSmallViewState(none).value));
    auto big = fastingBigViewState(kNow, none);
    ASSERT_TRUE(std::holds_alternative<FastingBigViewState::None>(big.value));
    EXPECT_EQ(std::get<FastingBigViewState::None>(big.value).noFastsTrackedText, "No fasts yet");
    EXPECT_EQ(std::get<FastingBigViewState::None>(big.value).linkText, "Start a fast");
    EXPECT_EQ(fastingLineState(none), FastingCircleState::none);
    EXPECT_EQ(fastingCircleState(none), FastingCircleState::none);
    EXPECT_EQ(fastingPercent(none), 0);
    EXPECT_EQ(fastingLineDescribeText(none), "");
    EXPECT_EQ(fastingGoalHoursText(none), "");
    EXPECT_EQ(waterLeftValueText(none, true), "");
    EXPECT_EQ(waterConsumedValueText(none, false), "");
    EXPECT_EQ(waterDescribeText(none), "");
    EXPECT_EQ(waterConsumedPercent(none), 0);
    EXPECT_EQ(waterConsumedTitle(none), "consumed");
    EXPECT_EQ(percentOfEnergySuffix(none, NutrientType::fat), "");
}

TEST_F(WidgetTextBuilders, LineAndRingStatesByPhaseAndSwitch) {
    struct Case {
        const char* name;
        FourCirclesWidgetData s;
        FastingCircleState line, ring;
        std::string describe;
    };
    // A fast under way whose widget switch is off, to show that the line and ring states read the
    // switch while the small view state does not.
    auto switchedOff = withFast(fast(2));
    switchedOff.settings.isFastingWidgetOn = false;
    // The line state stays fasting after an ended fast unless feeding is set, while the ring drops
    // to none; the describe text comes from the phase alone, so the switched-off case still reads
    // "remaining".
    const Case cases[] = {
        {"fasting", withFast(fast(2)), FastingCircleState::fasting, FastingCircleState::fasting, "remaining"},
        {"fasting past its end", withFast(fast(20)), FastingCircleState::fasting, FastingCircleState::fasting,
         "extra time"},
        {"ended", withFast(fast(20, true)), FastingCircleState::fasting, FastingCircleState::none, "since last fast"},
        {"ended and feeding", withFast(fast(20, true, true)), FastingCircleState::feeding,
         FastingCircleState::feeding, "extra time"},
        {"switch off", switchedOff, FastingCircleState::none, FastingCircleState::none, "remaining"},
        {"no fast", snapshot(), FastingCircleState::none, FastingCircleState::none, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fastingLineState(c.s), c.line);
        EXPECT_EQ(fastingCircleState(c.s), c.ring);
        EXPECT_EQ(fastingLineDescribeText(c.s), c.describe);
    }
    // The state builders do not read the switch.
    EXPECT_TRUE(std::holds_alternative<FastingSmallViewState::Fasting>(fastingSmallViewState(switchedOff).value));
}

TEST_F(WidgetTextBuilders, EndIsPassedFromTheEndDateOnAtTheSnapshotsDate) {
    // The snapshot's own date, not the stopped clock, decides whether the end is passed.
    auto s = withFast(fast(2));
    s.date = s.fastingData->endDate;
    auto small = std::get<FastingSmallViewState::Fasting>(fastingSmallViewState(s).value);
    EXPECT_EQ(small.remainingFastingText, "Extra time");
    // Once past the end, the timer counts from one second after the end date.
    EXPECT_EQ(small.remainingDate, s.fastingData->endDate.dateByAddingTimeInterval(1));
    EXPECT_EQ(small.elapsedDate, s.fastingData->startDate);
    // One second before the end the fast is still under way, in both the small view and the line
    // text.
    s.date = s.fastingData->endDate.dateByAddingTimeInterval(-1);
    EXPECT_EQ(std::get<FastingSmallViewState::Fasting>(fastingSmallViewState(s).value).remainingFastingText,
              "Remaining");
    EXPECT_EQ(fastingLineDescribeText(s), "remaining");
}

TEST_F(WidgetTextBuilders, SmallEndedStateCarriesTheDurationOnASecondLine) {
    auto s = withFast(fast(20, true));
    // The small ended state puts the last fast's duration after a newline, below its label.
    auto ended = std::get<FastingSmallViewState::Ended>(fastingSmallViewState(s).value);
    EXPECT_EQ(ended.elapsedText, "Since last fast");
    EXPECT_EQ(ended.elapsedDate, s.fastingData->endDate);
    EXPECT_EQ(ended.lastFastDurationText, "Previous fast\n" + fastingDurationText(s.fastingData->startDate,
                                                                                     s.fastingData->endDate));
    EXPECT_NE(fastingDurationText(s.fastingData->startDate, s.fastingData->endDate), "");
}

TEST_F(WidgetTextBuilders, BigEndedStateSwitchesToADurationAfter48Hours) {
    struct Case { double endedMinutesAgo; bool timer; };
    // The two cases sit on either side of the 48-hour mark: 47 h 59 min still shows a running
    // timer, 48 h shows a fixed duration instead.
    const Case cases[] = {{47 * 60 + 59, true}, {48 * 60, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endedMinutesAgo);
        // Both dates are overwritten, so the fast ended exactly endedMinutesAgo before now and
        // lasted 16 hours.
        FastingData f = fast(0, true);
        f.endDate = kNow.dateByAddingTimeInterval(-c.endedMinutesAgo * 60);
        f.startDate = f.endDate.dateByAddingTimeInterval(-16 * 3600);
        auto e = std::get<FastingBigViewState::Ended>(fastingBigViewState(kNow, withFast(f)).value);
        if (c.timer) {
            EXPECT_EQ(e.sinceLastFastText, "Elapsed");  // the view adds the blank before the timer
            EXPECT_EQ(e.sinceLastFastDate, f.endDate);
        } else {
            EXPECT_EQ(e.sinceLastFastText, "Elapsed " + fastingDurationText(f.endDate, kNow));
            EXPECT_FALSE(e.sinceLastFastDate);
        }
        EXPECT_EQ(e.linkText, "Start a fast");
        EXPECT_EQ(e.lastFastDurationText.rfind("Previous fast ", 0), 0u);
        EXPECT_EQ(e.lastFastStartedText.rfind("Started: ", 0), 0u);
        EXPECT_EQ(e.lastFastEndedText.rfind("Ended: ", 0), 0u);
    }
}

TEST_F(WidgetTextBuilders, BigFastingAndFeedingTexts) {
    struct Case { double absolutePercent; bool feeding; std::string title, percentText, link; };
    // The expected percents are rounded up: 1.004 gives 100.4, shown as 101%, and 0.123 gives
    // 12.3, shown as 13%.
    const Case cases[] = {
        {0.5, false, "Now: Fasting 16 hours", "50% of 16h fast", "End fast"},
        {1.004, false, "Now: Fasting 16 hours", "101% of 16h fast", "End fast"},
        {0.123, true, "Now: Eating 16 hours", "13% of 16h eating window", "Start a fast"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percentText);
        // The feeding case sets ended and feeding together, since feeding follows a finished fast.
        FastingData f = fast(2, c.feeding, c.feeding);
        f.absolutePercent = c.absolutePercent;
        auto state = fastingBigViewState(kNow, withFast(f));
        if (c.feeding) {
            auto v = std::get<FastingBigViewState::Feeding>(state.value);
            EXPECT_EQ(v.titleFeedingText, c.title);
            EXPECT_EQ(v.percentFeedingText, c.percentText);
            EXPECT_EQ(v.linkText, c.link);
        } else {
            auto v = std::get<FastingBigViewState::Fasting>(state.value);
            EXPECT_EQ(v.titleFastingText, c.title);
            EXPECT_EQ(v.percentFastText, c.percentText);
            EXPECT_EQ(v.linkText, c.link);
            EXPECT_EQ(v.remainingFastingText, "Remaining");
            EXPECT_EQ(v.elapsedFastingText, "Elapsed");
            EXPECT_EQ(v.elapsedFastingDate, f.startDate);
        }
    }
}

TEST_F(WidgetTextBuilders, GoalHoursText) {
    FastingData f = fast(2);
    // A goal of zero gives no text at all; one hour takes the singular, more take the plural.
    f.goal = 0;
    EXPECT_EQ(fastingGoalHoursText(withFast(f)), "");
    f.goal = 1;
    EXPECT_EQ(fastingGoalHoursText(withFast(f)), "1 hour");
    f.goal = 16;
    EXPECT_EQ(fastingGoalHoursText(withFast(f)), "16 hours");
}

TEST_F(WidgetTextBuilders, WaterTexts) {
    struct Case {
        const char* name;
        FourCirclesWidgetData s;
        std::string leftShort, consumedLong, describe;
        int64_t percent;
    };
    auto noWater = snapshot();
    // The short form uses the unit's abbreviation and the long form its full word; neither groups
    // thousands, and cups keep one decimal. For 8 cups with 2.36 left, 5.64 are drunk, shown as
    // 5.6, and 5.64 / 8 is 70.5%, shown as 70; over the goal, 2250 / 2000 is 112.5%, shown as 112;
    // a goal of 0 gives 0 rather than a division by zero.
    const Case cases[] = {
        {"over the goal", withWater(2000, -250), "250 ml", "2250 milliliters", "over", 112},
        {"no grouping", withWater(3000, 1500), "1500 ml", "1500 milliliters", "left", 50},
        {"fraction of a cup", withWater(8, 2.36, WaterUnit::cup), "2.4 cups", "5.6 cups", "left", 70},
        {"almost nothing drunk", withWater(2000, 1999), "1999 ml", "1 milliliter", "left", 0},
        {"goal 0", withWater(0, 0), "0 ml", "0 milliliters", "left", 0},
        {"no water data", noWater, "0 ml", "0 milliliters", "left", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(waterLeftValueText(c.s, true), c.leftShort);
        EXPECT_EQ(waterConsumedValueText(c.s, false), c.consumedLong);
        EXPECT_EQ(waterDescribeText(c.s), c.describe);
        EXPECT_EQ(waterConsumedPercent(c.s), c.percent);
    }
    // Past the goal the percent goes above 100: 2500 ml of a 2000 ml goal is 125.
    EXPECT_EQ(waterConsumedPercent(withWater(2000, -500)), 125);
}

TEST_F(WidgetTextBuilders, ConsumedTitleByUnit) {
    // English words the cup count the same; the count only picks the plural wording.
    EXPECT_EQ(waterConsumedTitle(withWater(8, 2.5, WaterUnit::cup)), "consumed");
    EXPECT_EQ(waterConsumedTitle(withWater(8, 2.5, WaterUnit::flOz)), "consumed");
    EXPECT_EQ(waterConsumedTitle(withWater(2000, 250)), "consumed");
}

TEST_F(WidgetTextBuilders, PercentOfEnergySuffix) {
    auto s = snapshot();
    // Calories are themselves the energy, so they take no suffix; the wording follows the energy
    // unit, "calories" for the default and "energy" for kJ.
    EXPECT_EQ(percentOfEnergySuffix(s, NutrientType::calories), "");
    EXPECT_EQ(percentOfEnergySuffix(s, NutrientType::protein), " of calories");
    s.settings.energyUnit = EnergyUnit::kJ;
    EXPECT_EQ(percentOfEnergySuffix(s, NutrientType::fat), " of energy");
}

TEST_F(WidgetTextBuilders, TimeOfDayInTheRecordedZone) {
    // 08:30 UTC lies on the same day as the stopped clock at 12:00, hence "Today".
    NSDate d = *NSDate::fromISO8601("2026-12-14T08:30:00Z");
    // The last argument is the offset in hours recorded with the fast; one equal to the UTC zone's
    // 0 adds no suffix, and 3 adds " GMT+3".
    std::string here = fastTimeOfDayText(d, kNow, 0);
    EXPECT_EQ(here.rfind("Today, ", 0), 0u) << here;
    EXPECT_EQ(here.find("GMT"), std::string::npos) << here;
    std::string there = fastTimeOfDayText(d, kNow, 3);
    EXPECT_NE(there.find(" GMT+3"), std::string::npos) << there;
}

// After a daylight-saving change a fast recorded before it reads at its own wall-clock time,
// without a zone suffix; one recorded at another offset keeps its suffix and that zone's time.
TEST_F(WidgetTextBuilders, TimeOfDayOfAFastRecordedBeforeADaylightSavingChange) {
    // stored is the offset in hours recorded with the fast. In spring, 19:30Z at the recorded +1
    // reads 20:30, shown as 8:30, although Berlin is at +2 by the 31st; in autumn, 18:30Z at +2
    // reads 8:30 although Berlin is back at +1. At -4, 19:30Z reads 15:30, shown as 3:30 with a
    // suffix, because -4 is not Berlin's offset on that date. On 26 October, +1 matches Berlin, so
    // 18:30Z reads 7:30; the 27th's clock makes that day "Yesterday".
    struct Case { const char* now; const char* date; float stored; const char* day; const char* clock; bool suffix; };
    const Case cases[] = {
        {"2025-03-31T10:00:00Z", "2025-03-29T19:30:00Z", 1.0f, "March 29", "8:30", false},    // spring, CET
        {"2025-10-27T10:00:00Z", "2025-10-25T18:30:00Z", 2.0f, "October 25", "8:30", false},  // autumn, CEST
        {"2025-03-31T10:00:00Z", "2025-03-29T19:30:00Z", -4.0f, "March 29", "3:30", true},    // New York
        {"2025-10-27T10:00:00Z", "2025-10-26T18:30:00Z", 1.0f, "Yesterday", "7:30", false},   // after the change
    };
    // The local zone must be Berlin so that offsets 1 and 2 count as the zone's own offsets on
    // those dates; the assertion stops the test if the zone cannot be set.
    ASSERT_TRUE(foundation::NSTimeZone::setDefaultTimeZone("Europe/Berlin"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        // Moving the clock moves NSDate::now(), which decides "Yesterday" against a named day.
        foundation::Clock::setNow(*NSDate::fromISO8601(c.now));
        const NSDate d = *NSDate::fromISO8601(c.date);
        std::string text = fastTimeOfDayText(d, NSDate::now(), c.stored);
        EXPECT_EQ(text.rfind(std::string(c.day) + ", " + c.clock, 0), 0u) << text;
        EXPECT_EQ(text.find(" GMT") != std::string::npos, c.suffix) << text;
    }
}
