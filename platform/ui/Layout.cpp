#include "platform/ui/Layout.h"

#include "platform/ui/ViewNode.h"

namespace ui {

namespace {

void placeRoot(const View& view, CGSize canvas, const EnvironmentValues& env, LayoutContext& ctx) {
  ProposedViewSize p{canvas.width, canvas.height};
  CGSize s = view.node()->sizeThatFits(p, env, ctx);
  CGPoint o = alignedOffset(canvas, s, Alignment::center);
  view.node()->place({o, s}, p, env, ctx, Axis::none);
}

}  // namespace

DisplayList layout(const View& view, CGSize canvas, const EnvironmentValues& environment, TextMeasurer& measurer) {
  DisplayList list;
  list.size = canvas;
  LayoutContext ctx(measurer);
  ctx.out = &list;
  placeRoot(view, canvas, environment, ctx);
  return list;
}

DisplayList layoutWidget(const View& view, WidgetFamily family, EnvironmentValues environment, TextMeasurer& measurer) {
  environment.widgetFamily = family;
  const CGSize canvas = widgetSize(family);
  DisplayList content;
  content.size = canvas;
  LayoutContext ctx(measurer);
  ctx.out = &content;
  placeRoot(view, canvas, environment, ctx);

  DisplayList list;
  list.size = canvas;
  Path clip;
  clip.addRoundedRect({{0, 0}, canvas}, kWidgetCornerRadius);
  list.commands.push_back(PushClipCommand{clip});
  if (ctx.containerBackground) {
    // The container background fills the whole canvas, whatever the content's margins.
    ctx.out = &list;
    ProposedViewSize p{canvas.width, canvas.height};
    const View& bg = *ctx.containerBackground;
    CGSize s = bg.node()->sizeThatFits(p, environment, ctx);
    bg.node()->place({alignedOffset(canvas, s, Alignment::center), s}, p, environment, ctx, Axis::none);
  }
  const size_t shift = list.commands.size();
  list.commands.insert(list.commands.end(), content.commands.begin(), content.commands.end());
  list.commands.push_back(PopClipCommand{});
  list.links = std::move(content.links);
  for (auto& link : list.links) {
    link.firstCommand += shift;
    link.endCommand += shift;
  }
  list.widgetURL = content.widgetURL ? content.widgetURL : list.widgetURL;
  return list;
}

CGSize sizeThatFits(const View& view, ProposedViewSize proposal, const EnvironmentValues& environment,
                    TextMeasurer& measurer) {
  LayoutContext ctx(measurer);
  return view.node()->sizeThatFits(proposal, environment, ctx);
}

}  // namespace ui
