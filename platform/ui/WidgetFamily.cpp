#include "platform/ui/WidgetFamily.h"

namespace ui {

CGSize widgetSize(WidgetFamily family) {
  switch (family) {
    case WidgetFamily::systemSmall: return {170, 170};
    case WidgetFamily::systemMedium: return {364, 170};
    case WidgetFamily::systemLarge: return {364, 382};
    case WidgetFamily::systemExtraLarge: return {715, 338};
    case WidgetFamily::accessoryCircular: return {72, 72};
    case WidgetFamily::accessoryRectangular: return {160, 72};
    case WidgetFamily::accessoryInline: return {257, 26};
  }
  return {170, 170};
}

}  // namespace ui
