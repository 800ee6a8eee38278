// The families a widget can be shown in and the canvas each is given, in points. The layout
// reads the family from the environment; the widget layer uses this type as its own.
#pragma once

#include "platform/ui/Geometry.h"

namespace ui {

enum class WidgetFamily {
  systemSmall,
  systemMedium,
  systemLarge,
  systemExtraLarge,
  accessoryCircular,
  accessoryRectangular,
  accessoryInline,
};

CGSize widgetSize(WidgetFamily family);

}  // namespace ui
