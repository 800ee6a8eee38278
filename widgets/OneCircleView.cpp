/*
 * Builds the one-circle widget's ring from the chosen row's ring kind. That kind selects a big
 * nutrient ring, a water ring assembled from the shared water text helpers, or a fasting circle.
 */
#include "widgets/OneCircleView.h"

#include "widgetdata/LocalizationManager.h"
#include "widgets/AssetSymbols.h"
#include "widgets/DeepLink.h"
#include "widgets/FastingCircle.h"
#include "widgets/WaterView.h"
#include "widgets/WidgetTextBuilders.h"

#include <algorithm>

using namespace ui;

View OneCircleView::body() const {
    const OneCircleChoiceRow& choice = state.row();
    switch (choice.ring) {
    case OneCircleRing::nutrient: return nutrientCircle(data, choice.nutrient, NutrientRingSize::big);
    case OneCircleRing::water: {
        // `WaterCircle`'s fields fill in declaration order. So `overloadPct` gets 0 and the ring
        // never shows red overload. The "of goal" text becomes the percent suffix, and `eatenText`
        // stays empty.
        return WaterCircle{waterFillFraction(data),
                           waterConsumedValueText(data, false),
                           waterLeftValueText(data, true),
                           waterDescribeText(data),
                           waterConsumedPercent(data),
                           0,
                           localizedString(std::string(oneCircleRingTitleKey(state, WidgetSettings{}))),
                           " " + localizedString("ofGoal"),
                           "",
                           ColorResource::waterEmptyLine().color(),
                           ColorResource::water().color(),
                           deepLink("widget/water/open")};
    }
    case OneCircleRing::fasting: {
        std::optional<foundation::NSDate> timer;
        // The timer target is one second past the fast's end. Without fasting data there is no
        // timer.
        if (data && data->fastingData) timer = data->fastingData->endDate.dateByAddingTimeInterval(1);
        return FastingCircle(fastingPercent(data), fastingGoalHoursText(data), fastingLineDescribeText(data), timer,
                             fastingCircleState(data));
    }
    }
    // Reached only for a ring value outside the switch, and falls back to a carbs ring.
    return nutrientCircle(data, NutrientType::carbs, NutrientRingSize::big);
}
