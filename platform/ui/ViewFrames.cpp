// Frames, padding and fixed sizes: modifiers that change the proposal a child receives.
#include "platform/ui/ViewNodes.h"

#include <algorithm>

namespace ui {
namespace {

using namespace viewdetail;

// A frame around its child: the child gets the frame's proposal for it and sits in the frame at
// the frame's alignment. Fixed and flexible frames differ only in that proposal and in their size.
class AlignedFrameNode : public ModifierNode {
 public:
  AlignedFrameNode(View child, Alignment a) : ModifierNode(std::move(child)), alignment_(a) {}

  void place(CGRect frame, ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    auto cp = childProposal(p);
    CGSize s = child_.node()->sizeThatFits(cp, env, ctx);
    CGPoint o = alignedOffset(frame.size, s, alignment_);
    child_.node()->place({{frame.origin.x + o.x, frame.origin.y + o.y}, s}, cp, env, ctx, Axis::none);
  }

  std::optional<CGFloat> baseline(CGSize size, ProposedViewSize p, bool first, const EnvironmentValues& env,
                                  LayoutContext& ctx) const override {
    auto cp = childProposal(p);
    CGSize s = child_.node()->sizeThatFits(cp, env, ctx);
    auto b = child_.node()->baseline(s, cp, first, env, ctx);
    if (!b) return std::nullopt;
    return alignedOffset(size, s, alignment_).y + *b;
  }

 protected:
  virtual ProposedViewSize childProposal(ProposedViewSize p) const = 0;

 private:
  Alignment alignment_;
};

class FrameNode final : public AlignedFrameNode {
 public:
  FrameNode(View child, std::optional<CGFloat> w, std::optional<CGFloat> h, Alignment a)
      : AlignedFrameNode(std::move(child), a), w_(w), h_(h) {}

 protected:
  CGSize measure(ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    if (w_ && h_) return {*w_, *h_};
    CGSize s = child_.node()->sizeThatFits(childProposal(p), env, ctx);
    return {w_.value_or(s.width), h_.value_or(s.height)};
  }
  ProposedViewSize childProposal(ProposedViewSize p) const override {
    return {w_ ? w_ : p.width, h_ ? h_ : p.height};
  }

 private:
  std::optional<CGFloat> w_, h_;
};

class FlexFrameNode final : public AlignedFrameNode {
 public:
  FlexFrameNode(View child, FlexFrame f) : AlignedFrameNode(std::move(child), f.alignment), f_(f) {}

 protected:
  CGSize measure(ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    auto cp = childProposal(p);
    CGSize s = child_.node()->sizeThatFits(cp, env, ctx);
    return {resolve(s.width, cp.width, f_.minWidth, f_.maxWidth),
            resolve(s.height, cp.height, f_.minHeight, f_.maxHeight)};
  }
  ProposedViewSize childProposal(ProposedViewSize p) const override {
    return {clampProposal(p.width, f_.idealWidth, f_.minWidth, f_.maxWidth),
            clampProposal(p.height, f_.idealHeight, f_.minHeight, f_.maxHeight)};
  }

 private:
  static std::optional<CGFloat> clampProposal(std::optional<CGFloat> p, std::optional<CGFloat> ideal,
                                              std::optional<CGFloat> lo, std::optional<CGFloat> hi) {
    if (!p) p = ideal;
    if (!p) return std::nullopt;
    CGFloat v = *p;
    if (lo && *lo > v) v = *lo;
    if (hi && *hi < v) v = *hi;
    return v;
  }
  // The frame's length: the child's, pulled towards the proposal within the given bounds.
  static CGFloat resolve(CGFloat child, std::optional<CGFloat> proposed, std::optional<CGFloat> lo,
                         std::optional<CGFloat> hi) {
    CGFloat v = child;
    if (lo) v = std::max(*lo, proposed ? std::min(v, *proposed) : v);
    if (hi) v = std::min(*hi, proposed ? std::max(v, *proposed) : v);
    return v;
  }
  FlexFrame f_;
};

class PaddingNode final : public ModifierNode {
 public:
  PaddingNode(View child, EdgeInsets insets) : ModifierNode(std::move(child)), e_(insets) {}

  void place(CGRect frame, ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    auto cp = childProposal(p);
    CGSize s = child_.node()->sizeThatFits(cp, env, ctx);
    child_.node()->place({{frame.origin.x + e_.leading, frame.origin.y + e_.top}, s}, cp, env, ctx, Axis::none);
  }

  std::optional<CGFloat> baseline(CGSize, ProposedViewSize p, bool first, const EnvironmentValues& env,
                                  LayoutContext& ctx) const override {
    auto cp = childProposal(p);
    CGSize s = child_.node()->sizeThatFits(cp, env, ctx);
    auto b = child_.node()->baseline(s, cp, first, env, ctx);
    if (!b) return std::nullopt;
    return e_.top + *b;
  }

 protected:
  CGSize measure(ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    CGSize s = child_.node()->sizeThatFits(childProposal(p), env, ctx);
    return {std::max(0.0, s.width + e_.leading + e_.trailing), std::max(0.0, s.height + e_.top + e_.bottom)};
  }

 private:
  ProposedViewSize childProposal(ProposedViewSize p) const {
    auto inset = [](std::optional<CGFloat> v, CGFloat by) -> std::optional<CGFloat> {
      if (!v) return std::nullopt;
      return std::max(0.0, *v - by);
    };
    return {inset(p.width, e_.leading + e_.trailing), inset(p.height, e_.top + e_.bottom)};
  }
  EdgeInsets e_;
};

class FixedSizeNode final : public ModifierNode {
 public:
  FixedSizeNode(View child, bool h, bool v) : ModifierNode(std::move(child)), h_(h), v_(v) {}

  void place(CGRect frame, ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    child_.node()->place(frame, childProposal(p), env, ctx, Axis::none);
  }
  std::optional<CGFloat> baseline(CGSize size, ProposedViewSize p, bool first, const EnvironmentValues& env,
                                  LayoutContext& ctx) const override {
    return child_.node()->baseline(size, childProposal(p), first, env, ctx);
  }

 protected:
  CGSize measure(ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    return child_.node()->sizeThatFits(childProposal(p), env, ctx);
  }

 private:
  ProposedViewSize childProposal(ProposedViewSize p) const {
    return {h_ ? std::nullopt : p.width, v_ ? std::nullopt : p.height};
  }
  bool h_, v_;
};

// Passes layout through untouched; subclasses change the environment or record something.
}  // namespace

View View::frame(std::optional<CGFloat> width, std::optional<CGFloat> height, Alignment alignment) const {
  return View(std::make_shared<const FrameNode>(*this, width, height, alignment));
}
View View::frame(const FlexFrame& flex) const { return View(std::make_shared<const FlexFrameNode>(*this, flex)); }
View View::padding(CGFloat length) const { return padding(Edge::all, length); }
View View::padding(Edge::Set edges, CGFloat length) const {
  EdgeInsets e;
  if (edges & Edge::top) e.top = length;
  if (edges & Edge::leading) e.leading = length;
  if (edges & Edge::bottom) e.bottom = length;
  if (edges & Edge::trailing) e.trailing = length;
  return padding(e);
}
View View::padding(EdgeInsets insets) const { return View(std::make_shared<const PaddingNode>(*this, insets)); }
View View::fixedSize(bool horizontal, bool vertical) const {
  return View(std::make_shared<const FixedSizeNode>(*this, horizontal, vertical));
}

}  // namespace ui
