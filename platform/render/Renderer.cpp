/*
 * Forwards both layout calls to the ui layer, each with the calling thread's own Pango text
 * measurer.
 */
#include "platform/render/Renderer.h"

namespace render {

PangoTextMeasurer& threadMeasurer() {
  // Built on first use in each thread, then reused by every later call on that thread.
  thread_local PangoTextMeasurer measurer;
  return measurer;
}

ui::DisplayList layout(const ui::View& view, ui::CGSize canvas, const ui::EnvironmentValues& environment) {
  return ui::layout(view, canvas, environment, threadMeasurer());
}

ui::DisplayList layoutWidget(const ui::View& view, ui::WidgetFamily family, const ui::EnvironmentValues& environment) {
  return ui::layoutWidget(view, family, environment, threadMeasurer());
}

}  // namespace render
