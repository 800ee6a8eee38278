// Laying out and drawing a widget in one call, on the bundle's fonts:
//
//   ui::EnvironmentValues env;  env.date = entry.date;  env.colorScheme = ui::ColorScheme::dark;
//   ui::DisplayList list = render::layoutWidget(view, ui::WidgetFamily::systemMedium, env);
//   render::writePNG(list, 3, "out.png");   // or writeSVG, or list.dump()
//
// Each thread keeps its own text measurer.
#pragma once

#include "platform/render/CairoPlayer.h"
#include "platform/render/PangoTextMeasurer.h"
#include "platform/ui/Layout.h"

namespace render {

// The calling thread's measurer on FontConfiguration::shared().
PangoTextMeasurer& threadMeasurer();

ui::DisplayList layout(const ui::View& view, ui::CGSize canvas, const ui::EnvironmentValues& environment);
ui::DisplayList layoutWidget(const ui::View& view, ui::WidgetFamily family, const ui::EnvironmentValues& environment);

}  // namespace render
