// The four-circles widget: kind "FourCirclesWidget", energy, carbohydrate, protein and fat rings.
// A value; the framework evaluates its body on the host's thread whenever it needs the widget list.
#pragma once

#include "platform/widgetkit/WidgetConfiguration.h"

#include <string>

struct FourCirclesWidget {
    std::string kind = "FourCirclesWidget";
    widgetkit::WidgetConfiguration body() const;
};
