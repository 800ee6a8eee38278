// The layout pass: proposes sizes down a view tree, places what the views chose and records
// what they draw as a display list in canvas points.
//
//   ui::EnvironmentValues env;               // appearance, family, the entry's date, ...
//   render::PangoTextMeasurer measurer;      // or any TextMeasurer
//   ui::DisplayList list = ui::layout(view, {170, 170}, env, measurer);
//   ui::DisplayList widget = ui::layoutWidget(view, ui::WidgetFamily::systemSmall, env, measurer);
//
// `layout` proposes the canvas to the root view and centres the size it chooses. `layoutWidget`
// does the same on the family's canvas (small 170 x 170, medium 364 x 170, large 364 x 382
// points), clipped to a rounded rectangle of radius 22, with the container background (if the
// view sets one) filling the whole canvas behind the content. Nothing is shared between passes;
// one pass runs on one thread.
#pragma once

#include "platform/ui/DisplayList.h"
#include "platform/ui/Environment.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/View.h"

namespace ui {

constexpr CGFloat kWidgetCornerRadius = 22;

DisplayList layout(const View& view, CGSize canvas, const EnvironmentValues& environment,
                   TextMeasurer& measurer);

DisplayList layoutWidget(const View& view, WidgetFamily family, EnvironmentValues environment,
                         TextMeasurer& measurer);

// The size a view chooses for a proposal (for tests and for views that measure others).
CGSize sizeThatFits(const View& view, ProposedViewSize proposal, const EnvironmentValues& environment,
                    TextMeasurer& measurer);

}  // namespace ui
