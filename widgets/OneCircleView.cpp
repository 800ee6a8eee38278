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
    switch (state) {
    case OneCircleState::calories: return nutrientCircle(data, NutrientType::calories, NutrientRingSize::big);
    case OneCircleState::carbs: return nutrientCircle(data, NutrientType::carbs, NutrientRingSize::big);
    case OneCircleState::protein: return nutrientCircle(data, NutrientType::protein, NutrientRingSize::big);
    case OneCircleState::fat: return nutrientCircle(data, NutrientType::fat, NutrientRingSize::big);
    case OneCircleState::water: {
        return WaterCircle{waterFillFraction(data),
                           waterConsumedValueText(data, false),
                           waterLeftValueText(data, true),
                           waterDescribeText(data),
                           waterConsumedPercent(data),
                           0,
                           localizedString("water"),
                           " " + localizedString("ofGoal"),
                           "",
                           ColorResource::waterEmptyLine().color(),
                           ColorResource::water().color(),
                           deepLink("widget/water/open")};
    }
    case OneCircleState::fasting: {
        std::optional<foundation::NSDate> timer;
        if (data && data->fastingData) timer = data->fastingData->endDate.dateByAddingTimeInterval(1);
        return FastingCircle(fastingPercent(data), fastingGoalHoursText(data), fastingLineDescribeText(data), timer,
                             fastingCircleState(data));
    }
    }
    return nutrientCircle(data, NutrientType::carbs, NutrientRingSize::big);
}
