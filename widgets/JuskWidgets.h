// The extension's widget bundle: the five widgets, in the order the gallery offers them.
#pragma once

#include "platform/widgetkit/Widget.h"

struct JuskWidgets : widgetkit::WidgetBundle {
    std::vector<widgetkit::WidgetConfiguration> body() const override;
};
