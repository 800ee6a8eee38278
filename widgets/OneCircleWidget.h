// The one-circle widget: kind "OneCircleWidget", the one ring the user chose in its intent.
// A value; the framework evaluates its body on the host's thread whenever it needs the widget list.
#pragma once

#include "platform/widgetkit/WidgetConfiguration.h"

#include <string>

struct OneCircleWidget {
    std::string kind = "OneCircleWidget";
    widgetkit::WidgetConfiguration body() const;
};
