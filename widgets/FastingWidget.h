// The fasting widget: kind "FastingWidget", the running fast or feeding window with live timers.
// A value; the framework evaluates its body on the host's thread whenever it needs the widget list.
#pragma once

#include "platform/widgetkit/WidgetConfiguration.h"

#include <string>

struct FastingWidget {
    std::string kind = "FastingWidget";
    widgetkit::WidgetConfiguration body() const;
};
