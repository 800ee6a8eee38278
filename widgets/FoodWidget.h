// The food widget: kind "Food Widget" (with a blank), recent or favourite foods for quick logging.
// A value; the framework evaluates its body on the host's thread whenever it needs the widget list.
#pragma once

#include "platform/widgetkit/WidgetConfiguration.h"

#include <string>

struct FoodWidget {
    std::string kind = "Food Widget";
    widgetkit::WidgetConfiguration body() const;
};
