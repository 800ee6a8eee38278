// Environment values: what a view inherits from its container unless a modifier changes it for
// its subtree (appearance, widget family, the moment being shown, default font and colour, text
// alignment, line limit and how far a text may shrink to fit).
//
// A value, copied down the tree during layout.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/NSDate.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/WidgetFamily.h"

namespace ui {

struct EnvironmentValues {
  ColorScheme colorScheme = ColorScheme::light;
  WidgetFamily widgetFamily = WidgetFamily::systemSmall;
  // The moment the view shows (the timeline entry's date): live timer texts are drawn as they
  // read at this moment.
  foundation::NSDate date;
  Font font = Font::body();
  std::optional<Color> foregroundColor;  // absent: the primary colour of the appearance
  TextAlignment multilineTextAlignment = TextAlignment::leading;
  std::optional<int> lineLimit;
  // A text that would be cut short is drawn smaller first, down to this share of its size.
  double minimumScaleFactor = 1;
};

}  // namespace ui
