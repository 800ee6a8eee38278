// The water widget: kind "WaterWidget", the water drunk against the goal.
// A value; the framework evaluates its body on the host's thread whenever it needs the widget list.
#pragma once

#include "platform/widgetkit/WidgetConfiguration.h"

#include <string>

struct WaterWidget {
    std::string kind = "WaterWidget";
    widgetkit::WidgetConfiguration body() const;
};
