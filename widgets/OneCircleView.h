// The one-circle widget's content: one large ring chosen by the user — energy, a nutrient, water
// or the fast. The water and fasting rings carry their own deep links. A plain value.
#pragma once

#include "platform/ui/View.h"
#include "widgetdata/FourCirclesWidgetData.h"
#include "widgets/NutrientCircle.h"

#include <optional>

struct OneCircleView {
    std::optional<FourCirclesWidgetData> data;
    OneCircleState state = OneCircleState::carbs;

    ui::View body() const;
    operator ui::View() const { return body(); }
};
