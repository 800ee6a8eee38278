// Overlays, backgrounds and the modifiers that pass layout through (environment, links, widget
// URL, container background), and the readers of geometry and environment.
#include "platform/ui/ViewNodes.h"

#include <algorithm>
#include <cmath>

namespace ui {
namespace {

using namespace viewdetail;

// Size and baseline come only from the child. The decoration is drawn within the child's frame and
// never changes the layout.
class DecorationNode final : public ModifierNode {
 public:
  DecorationNode(View child, View decoration, Alignment a, bool over)
      : ModifierNode(std::move(child)), decoration_(std::move(decoration)), alignment_(a), over_(over) {}

  void place(CGRect frame, ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis axis) const override {
    // Command order is drawing order: a background is emitted before the child and an overlay
    // after it, so it lands on top.
    if (!over_) placeDecoration(frame, env, ctx);
    child_.node()->place(frame, p, env, ctx, axis);
    if (over_) placeDecoration(frame, env, ctx);
  }

  std::optional<CGFloat> baseline(CGSize size, ProposedViewSize p, bool first, const EnvironmentValues& env,
                                  LayoutContext& ctx) const override {
    return child_.node()->baseline(size, p, first, env, ctx);
  }

 protected:
  CGSize measure(ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis axis) const override {
    return child_.node()->sizeThatFits(p, env, ctx, axis);
  }

 private:
  void placeDecoration(CGRect frame, const EnvironmentValues& env, LayoutContext& ctx) const {
    // The decoration is offered exactly the child's frame, then aligned inside it. A decoration
    // that chooses a smaller size is positioned by alignment_.
    ProposedViewSize dp{frame.size.width, frame.size.height};
    CGSize s = decoration_.node()->sizeThatFits(dp, env, ctx);
    CGPoint o = alignedOffset(frame.size, s, alignment_);
    decoration_.node()->place({{frame.origin.x + o.x, frame.origin.y + o.y}, s}, dp, env, ctx, Axis::none);
  }
  View decoration_;
  Alignment alignment_;
  bool over_;
};

// Applies change_ to a copy of the environment seen by the child subtree, for measuring, placing
// and baselines alike.
class EnvironmentNode final : public TransparentNode {
 public:
  EnvironmentNode(View child, std::function<void(EnvironmentValues&)> change)
      : TransparentNode(std::move(child)), change_(std::move(change)) {}

 protected:
  void adjust(EnvironmentValues& env) const override { change_(env); }

 private:
  std::function<void(EnvironmentValues&)> change_;
};

class LinkNode final : public TransparentNode {
 public:
  LinkNode(View label, std::string url) : TransparentNode(std::move(label)), url_(std::move(url)) {}

  void place(CGRect frame, ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis axis) const override {
    // Without a display list there is nothing to record, so the node just passes through.
    if (!ctx.out) return TransparentNode::place(frame, p, env, ctx, axis);
    const size_t index = ctx.out->links.size();
    const size_t first = ctx.out->commands.size();
    // The link covers the half-open range of commands the label emits, [first, endCommand). It is
    // addressed by index because links nested in the label push onto the same vector and may
    // reallocate it.
    ctx.out->links.push_back({frame, url_, first, first});
    child_.node()->place(frame, p, env, ctx, axis);
    ctx.out->links[index].endCommand = ctx.out->commands.size();
  }

 private:
  std::string url_;
};

class WidgetURLNode final : public TransparentNode {
 public:
  WidgetURLNode(View child, std::string url) : TransparentNode(std::move(child)), url_(std::move(url)) {}

 protected:
  void record(CGRect, LayoutContext& ctx) const override {
    // Only the first URL recorded in a pass is kept. TransparentNode records before placing the
    // child, so an outer widgetURL beats one inside it.
    if (ctx.out && !ctx.out->widgetURL) ctx.out->widgetURL = url_;
  }

 private:
  std::string url_;
};

class ContainerBackgroundNode final : public TransparentNode {
 public:
  ContainerBackgroundNode(View child, View background)
      : TransparentNode(std::move(child)), background_(std::move(background)) {}

 protected:
  void record(CGRect, LayoutContext& ctx) const override {
    // Keeps the first background recorded. Unlike the widget URL, it is stored even when the pass
    // has no display list.
    if (!ctx.containerBackground) ctx.containerBackground = background_;
  }

 private:
  View background_;
};

// Takes the whole proposal, with 10 for an unspecified length. The content is built only at place
// time, from the frame size it actually got.
class GeometryReaderNode final : public ViewNode {
 public:
  explicit GeometryReaderNode(std::function<View(const GeometryProxy&)> content) : content_(std::move(content)) {}

  void place(CGRect frame, ProposedViewSize, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    View content = content_(GeometryProxy{frame.size});
    // The built view is kept until the pass ends, because sizes cached during it are keyed by node
    // pointer.
    ctx.keepAlive.push_back(content);
    if (!content.node() || content.node()->isEmpty()) return;
    ProposedViewSize p{frame.size.width, frame.size.height};
    std::vector<View> pieces;
    // A group returned by the content is opened. Every piece is sized against the full frame and
    // pinned to its top-left corner rather than centred.
    if (auto group = content.node()->groupChildren()) pieces = *group;
    else pieces.push_back(content);
    for (const auto& piece : pieces) {
      CGSize s = piece.node()->sizeThatFits(p, env, ctx);
      piece.node()->place({frame.origin, s}, p, env, ctx, Axis::none);
    }
  }

 protected:
  CGSize measure(ProposedViewSize p, const EnvironmentValues&, LayoutContext&, Axis) const override {
    return fillProposal(p);
  }

 private:
  std::function<View(const GeometryProxy&)> content_;
};

// Builds its content once per pass, from the environment it first sees. Later calls in the same
// pass reuse that view, even with a different environment.
class EnvironmentReaderNode final : public ViewNode {
 public:
  explicit EnvironmentReaderNode(std::function<View(const EnvironmentValues&)> content) : content_(std::move(content)) {}

  void place(CGRect frame, ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis axis) const override {
    built(env, ctx).node()->place(frame, p, env, ctx, axis);
  }
  std::optional<CGFloat> baseline(CGSize size, ProposedViewSize p, bool first, const EnvironmentValues& env,
                                  LayoutContext& ctx) const override {
    return built(env, ctx).node()->baseline(size, p, first, env, ctx);
  }

 protected:
  CGSize measure(ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis axis) const override {
    return built(env, ctx).node()->sizeThatFits(p, env, ctx, axis);
  }

 private:
  const View& built(const EnvironmentValues& env, LayoutContext& ctx) const {
    auto it = ctx.builtForEnvironment.find(this);
    if (it == ctx.builtForEnvironment.end()) {
      View v = content_(env);
      // A view without a node is replaced by a default-constructed View before it is cached.
      if (!v.node()) v = View();
      it = ctx.builtForEnvironment.emplace(this, v).first;
    }
    return it->second;
  }
  std::function<View(const EnvironmentValues&)> content_;
};

}  // namespace

View View::background(const View& background, Alignment alignment) const {
  return View(std::make_shared<const DecorationNode>(*this, background, alignment, false));
}
View View::overlay(const View& overlay, Alignment alignment) const {
  return View(std::make_shared<const DecorationNode>(*this, overlay, alignment, true));
}
View View::environment(std::function<void(EnvironmentValues&)> change) const {
  return View(std::make_shared<const EnvironmentNode>(*this, std::move(change)));
}
View View::font(const Font& font) const {
  return environment([font](EnvironmentValues& e) { e.font = font; });
}
View View::foregroundColor(const Color& color) const {
  return environment([color](EnvironmentValues& e) { e.foregroundColor = color; });
}
View View::multilineTextAlignment(TextAlignment alignment) const {
  return environment([alignment](EnvironmentValues& e) { e.multilineTextAlignment = alignment; });
}
View View::lineLimit(std::optional<int> lines) const {
  return environment([lines](EnvironmentValues& e) { e.lineLimit = lines; });
}

View View::minimumScaleFactor(double factor) const {
  // Clamps to [0.01, 1], and a NaN or infinite factor becomes 1: 0 gives 0.01, and 2 gives 1.
  const double kept = std::isfinite(factor) ? std::clamp(factor, 0.01, 1.0) : 1.0;
  return environment([kept](EnvironmentValues& e) { e.minimumScaleFactor = kept; });
}
View View::widgetURL(std::string url) const {
  return View(std::make_shared<const WidgetURLNode>(*this, std::move(url)));
}
// The placement argument is ignored; the background is only recorded for the pass.
View View::containerBackground(const View& background, ContainerBackgroundPlacement) const {
  return View(std::make_shared<const ContainerBackgroundNode>(*this, background));
}

// Readers and links ----------------------------------------------------------------------------
View GeometryReader(std::function<View(const GeometryProxy&)> content) {
  return View(std::make_shared<const GeometryReaderNode>(std::move(content)));
}
View EnvironmentReader(std::function<View(const EnvironmentValues&)> content) {
  return View(std::make_shared<const EnvironmentReaderNode>(std::move(content)));
}
View Link(std::string destination, const View& label) {
  // The label becomes the child, and the destination the URL attached to its frame and commands.
  return View(std::make_shared<const LinkNode>(label, std::move(destination)));
}

}  // namespace ui
