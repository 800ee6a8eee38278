// Stacks, groups and spacers: how a row, a column or a layer divides its proposal among children.
#include "platform/ui/ViewNodes.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ui {
namespace {

using namespace viewdetail;

// Children are flattened at construction, and stacks adopt them as their own. Used on its own, a
// group layers its children centred, like a ZStack.
class GroupNode final : public ViewNode {
 public:
  explicit GroupNode(std::vector<View> children) : children_(flatten(children)) {}
  const std::vector<View>* groupChildren() const override { return &children_; }
  bool isEmpty() const override { return children_.empty(); }

  void place(CGRect frame, ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx,
             Axis axis) const override {
    for (const auto& child : children_) {
      // Each child gets the group's proposal and the axis of the stack around it, so spacers
      // inside still stretch along that axis.
      CGSize s = child.node()->sizeThatFits(p, env, ctx, axis);
      CGPoint o = alignedOffset(frame.size, s, Alignment::center);
      child.node()->place({{frame.origin.x + o.x, frame.origin.y + o.y}, s}, p, env, ctx, axis);
    }
  }

 protected:
  CGSize measure(ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis axis) const override {
    // The size is the largest width and the largest height among the children; an empty group
    // measures zero.
    CGSize size;
    for (const auto& child : children_) {
      CGSize s = child.node()->sizeThatFits(p, env, ctx, axis);
      size.width = std::max(size.width, s.width);
      size.height = std::max(size.height, s.height);
    }
    return size;
  }

 private:
  std::vector<View> children_;
};

class SpacerNode final : public ViewNode {
 public:
  explicit SpacerNode(std::optional<CGFloat> minLength) : min_(minLength.value_or(kDefaultSpacerLength)) {}
  void place(CGRect, ProposedViewSize, const EnvironmentValues&, LayoutContext&, Axis) const override {}
  std::optional<CGFloat> spacerMinLength() const override { return min_; }

 protected:
  // Along the stack's axis a spacer takes the larger of its minimum and the proposal, and zero
  // across it. With min 8, a width of 50 gives 50×0 and no width gives 8×0. Outside a stack it
  // fills the proposal, with 0 for unspecified lengths.
  CGSize measure(ProposedViewSize p, const EnvironmentValues&, LayoutContext&, Axis axis) const override {
    switch (axis) {
      case Axis::horizontal: return {std::max(min_, p.width.value_or(min_)), 0};
      case Axis::vertical: return {0, std::max(min_, p.height.value_or(min_))};
      case Axis::none: break;
    }
    return {p.width.value_or(0), p.height.value_or(0)};
  }

 private:
  CGFloat min_;
};

class StackNode final : public ViewNode {
 public:
  // For a horizontal stack `vertical` is the cross alignment, for a vertical one `horizontal`.
  StackNode(Axis axis, HorizontalAlignment h, VerticalAlignment v, std::optional<CGFloat> spacing,
            std::vector<View> children)
      : axis_(axis), h_(h), v_(v), spacing_(spacing.value_or(kDefaultSpacing)), children_(flatten(children)) {}

  // A stack counts as a view even with no children, so flatten never drops it.
  bool isEmpty() const override { return false; }

  void place(CGRect frame, ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    // Placing repeats the distribution for the same proposal used in measuring. Each child is then
    // placed with the proposal it was measured for.
    auto [sizes, childProposals] = distribute(p, env, ctx);
    auto cross = crossOffsets(sizes, childProposals, env, ctx, frame.size);
    CGFloat pos = 0;
    for (size_t i = 0; i < children_.size(); ++i) {
      CGPoint origin = axis_ == Axis::horizontal
                           ? CGPoint{frame.origin.x + pos, frame.origin.y + cross.offsets[i]}
                           : CGPoint{frame.origin.x + cross.offsets[i], frame.origin.y + pos};
      children_[i].node()->place({origin, sizes[i]}, childProposals[i], env, ctx, axis_);
      // Each child starts after the previous child's main length plus the spacing.
      pos += main(sizes[i]) + spacing_;
    }
  }

  std::optional<CGFloat> baseline(CGSize size, ProposedViewSize p, bool first, const EnvironmentValues& env,
                                  LayoutContext& ctx) const override {
    if (children_.empty()) return std::nullopt;
    auto [sizes, childProposals] = distribute(p, env, ctx);
    auto cross = crossOffsets(sizes, childProposals, env, ctx, size);
    // In a column, the baseline is that of the first or last child, below the heights and spacings
    // before it. A child without text counts its bottom edge as its baseline.
    if (axis_ == Axis::vertical) {
      size_t i = first ? 0 : children_.size() - 1;
      CGFloat pos = 0;
      for (size_t j = 0; j < i; ++j) pos += sizes[j].height + spacing_;
      auto b = children_[i].node()->baseline(sizes[i], childProposals[i], first, env, ctx);
      return pos + b.value_or(sizes[i].height);
    }
    // In a row, the first child that has a baseline decides it, for first and last baselines
    // alike, shifted by that child's cross offset.
    for (size_t i = 0; i < children_.size(); ++i) {
      if (auto b = children_[i].node()->baseline(sizes[i], childProposals[i], first, env, ctx)) {
        return cross.offsets[i] + *b;
      }
    }
    return std::nullopt;
  }

 protected:
  CGSize measure(ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    if (children_.empty()) return {};
    auto [sizes, childProposals] = distribute(p, env, ctx);
    // The early return above keeps size() - 1 from wrapping around for an empty stack.
    CGFloat total = spacing_ * (children_.size() - 1);
    for (const auto& s : sizes) total += main(s);
    // With no frame the cross extent is the tallest (or widest) child.
    auto cross = crossOffsets(sizes, childProposals, env, ctx, std::nullopt);
    return axis_ == Axis::horizontal ? CGSize{total, cross.extent} : CGSize{cross.extent, total};
  }

 private:
  CGFloat main(CGSize s) const { return axis_ == Axis::horizontal ? s.width : s.height; }
  CGFloat crossOf(CGSize s) const { return axis_ == Axis::horizontal ? s.height : s.width; }
  ProposedViewSize make(std::optional<CGFloat> mainLen, std::optional<CGFloat> crossLen) const {
    return axis_ == Axis::horizontal ? ProposedViewSize{mainLen, crossLen} : ProposedViewSize{crossLen, mainLen};
  }
  std::optional<CGFloat> mainOf(ProposedViewSize p) const { return axis_ == Axis::horizontal ? p.width : p.height; }
  std::optional<CGFloat> crossOf(ProposedViewSize p) const { return axis_ == Axis::horizontal ? p.height : p.width; }

  // What each child chose, and the proposal it chose it for; a child is placed with that same
  // proposal, so that it lays itself out exactly as it was measured.
  struct Distribution {
    std::vector<CGSize> sizes;
    std::vector<ProposedViewSize> proposals;
  };

  // The least flexible children are offered their share first; what they leave goes to the rest.
  Distribution distribute(ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx) const {
    const size_t n = children_.size();
    std::vector<CGSize> sizes(n);
    std::vector<ProposedViewSize> offers(n, make(std::nullopt, crossOf(p)));
    auto crossLen = crossOf(p);
    // With no main length proposed, every child is offered an unspecified main length and takes
    // its ideal size.
    if (!mainOf(p)) {
      for (size_t i = 0; i < n; ++i) sizes[i] = children_[i].node()->sizeThatFits(offers[i], env, ctx, axis_);
      return {sizes, offers};
    }
    std::vector<double> flexibility(n);
    for (size_t i = 0; i < n; ++i) {
      // Flexibility is how much a child grows between a zero and an infinite main offer. A fixed
      // 20-point image scores 0, while a text ranging from 0 to 120 scores 120.
      double lo = main(children_[i].node()->sizeThatFits(make(0.0, crossLen), env, ctx, axis_));
      double hi = main(children_[i].node()->sizeThatFits(make(kInf, crossLen), env, ctx, axis_));
      flexibility[i] = hi - lo;
    }
    // Spacers come last: the other children share the space less the spacers' minimum lengths,
    // least flexible first, and the spacers share what is left. So a text or a ring beside a
    // spacer takes the room it needs rather than an equal part of the row.
    std::vector<std::optional<CGFloat>> spacerMin(n);
    double reserved = 0;
    size_t spacers = 0;
    for (size_t i = 0; i < n; ++i) {
      spacerMin[i] = children_[i].node()->spacerMinLength();
      if (spacerMin[i]) {
        reserved += *spacerMin[i];
        ++spacers;
      }
    }
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Non-spacers come before spacers, then by ascending flexibility. The stable sort keeps ties
    // in declared order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      if (spacerMin[a].has_value() != spacerMin[b].has_value()) return !spacerMin[a].has_value();
      return flexibility[a] < flexibility[b];
    });
    // Example: width 200 holds an image of 20, a text and a spacer of min 8, with spacing 8. Then
    // remaining = 200 - 16 - 8 = 176 and left = 2. The image is offered 88 and takes 20, leaving
    // 156 for the text. If the text takes 100, then 56 + 8 = 64 goes to the spacer.
    double remaining = *mainOf(p) - spacing_ * (n - 1) - reserved;
    size_t left = n - spacers;
    bool spacersReached = false;
    for (size_t i : order) {
      if (spacerMin[i] && !spacersReached) {
        spacersReached = true;
        // The spacers' reserved minimum is returned to the pool once, when the first spacer comes
        // up.
        remaining += reserved;
        left = spacers;
      }
      // An infinite proposal is passed on as is. A negative remainder offers 0, which happens when
      // earlier children took more than offered.
      double offer = std::isinf(remaining) ? remaining : std::max(0.0, remaining / left);
      offers[i] = make(offer, crossLen);
      sizes[i] = children_[i].node()->sizeThatFits(offers[i], env, ctx, axis_);
      if (!std::isinf(remaining)) remaining -= main(sizes[i]);
      --left;
    }
    return {sizes, offers};
  }

  struct Cross {
    std::vector<CGFloat> offsets;
    CGFloat extent = 0;
  };
  Cross crossOffsets(const std::vector<CGSize>& sizes, const std::vector<ProposedViewSize>& childProposals,
                     const EnvironmentValues& env, LayoutContext& ctx, std::optional<CGSize> frame) const {
    Cross c;
    c.offsets.resize(sizes.size());
    // Baseline alignment applies only to rows set to first or last text baseline; a column's v_ is
    // always center.
    const bool baselineAligned = axis_ == Axis::horizontal &&
                                 (v_ == VerticalAlignment::firstTextBaseline || v_ == VerticalAlignment::lastTextBaseline);
    if (baselineAligned) {
      const bool first = v_ == VerticalAlignment::firstTextBaseline;
      std::vector<CGFloat> base(sizes.size());
      CGFloat above = 0, below = 0;
      for (size_t i = 0; i < sizes.size(); ++i) {
        base[i] = children_[i].node()->baseline(sizes[i], childProposals[i], first, env, ctx).value_or(sizes[i].height);
        above = std::max(above, base[i]);
        below = std::max(below, sizes[i].height - base[i]);
      }
      // Baselines line up at the deepest one. Take a child 20 tall with baseline 15 and one 30
      // tall with baseline 10: above is 15 and below is max(5, 20) = 20. The extent is 35, with
      // offsets 0 and 5.
      for (size_t i = 0; i < sizes.size(); ++i) c.offsets[i] = above - base[i];
      c.extent = above + below;
      return c;
    }
    for (const auto& s : sizes) c.extent = std::max(c.extent, crossOf(s));
    // When placing, free space is measured against the frame's cross length; when measuring,
    // against the largest child.
    const CGFloat extent = frame ? crossOf(*frame) : c.extent;
    for (size_t i = 0; i < sizes.size(); ++i) {
      CGFloat free = extent - crossOf(sizes[i]);
      double factor = 0.5;
      if (axis_ == Axis::horizontal) {
        if (v_ == VerticalAlignment::top) factor = 0;
        if (v_ == VerticalAlignment::bottom) factor = 1;
      } else {
        if (h_ == HorizontalAlignment::leading) factor = 0;
        if (h_ == HorizontalAlignment::trailing) factor = 1;
      }
      // A factor of 0 pins to the start, 1 to the end and 0.5 centres. A 10-point child in an
      // extent of 40 sits at 15 when centred.
      c.offsets[i] = free * factor;
    }
    return c;
  }

  Axis axis_;
  HorizontalAlignment h_;
  VerticalAlignment v_;
  CGFloat spacing_;
  std::vector<View> children_;
};

class ZStackNode final : public ViewNode {
 public:
  ZStackNode(Alignment alignment, std::vector<View> children)
      : alignment_(alignment), children_(flatten(children)) {}

  // Every child is offered the whole proposal and aligned in the frame. Later children emit their
  // commands after earlier ones, so they draw on top.
  void place(CGRect frame, ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    for (const auto& child : children_) {
      CGSize s = child.node()->sizeThatFits(p, env, ctx);
      CGPoint o = alignedOffset(frame.size, s, alignment_);
      child.node()->place({{frame.origin.x + o.x, frame.origin.y + o.y}, s}, p, env, ctx, Axis::none);
    }
  }

  std::optional<CGFloat> baseline(CGSize size, ProposedViewSize p, bool first, const EnvironmentValues& env,
                                  LayoutContext& ctx) const override {
    for (const auto& child : children_) {
      CGSize s = child.node()->sizeThatFits(p, env, ctx);
      // The first child with a baseline decides it, shifted by that child's aligned vertical
      // offset.
      if (auto b = child.node()->baseline(s, p, first, env, ctx)) return alignedOffset(size, s, alignment_).y + *b;
    }
    return std::nullopt;
  }

 protected:
  // The layer is as large as its widest and its tallest child, which need not be the same child.
  CGSize measure(ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    CGSize size;
    for (const auto& child : children_) {
      CGSize s = child.node()->sizeThatFits(p, env, ctx);
      size.width = std::max(size.width, s.width);
      size.height = std::max(size.height, s.height);
    }
    return size;
  }

 private:
  Alignment alignment_;
  std::vector<View> children_;
};

}  // namespace

// Without arguments a row centres its children vertically and uses the default spacing of 8.
View HStack(std::vector<View> children) { return HStack(VerticalAlignment::center, std::nullopt, std::move(children)); }
View HStack(VerticalAlignment alignment, std::vector<View> children) {
  return HStack(alignment, std::nullopt, std::move(children));
}
View HStack(VerticalAlignment alignment, std::optional<CGFloat> spacing, std::vector<View> children) {
  return View(std::make_shared<const StackNode>(Axis::horizontal, HorizontalAlignment::center, alignment, spacing,
                                                std::move(children)));
}
View VStack(std::vector<View> children) { return VStack(HorizontalAlignment::center, std::nullopt, std::move(children)); }
View VStack(HorizontalAlignment alignment, std::vector<View> children) {
  return VStack(alignment, std::nullopt, std::move(children));
}
View VStack(HorizontalAlignment alignment, std::optional<CGFloat> spacing, std::vector<View> children) {
  return View(std::make_shared<const StackNode>(Axis::vertical, alignment, VerticalAlignment::center, spacing,
                                                std::move(children)));
}
View ZStack(std::vector<View> children) { return ZStack(Alignment::center, std::move(children)); }
View ZStack(Alignment alignment, std::vector<View> children) {
  return View(std::make_shared<const ZStackNode>(alignment, std::move(children)));
}
View Group(std::vector<View> children) { return View(std::make_shared<const GroupNode>(std::move(children))); }
// A spacer given no minimum length uses the default of 8.
View Spacer(std::optional<CGFloat> minLength) { return View(std::make_shared<const SpacerNode>(minLength)); }

}  // namespace ui
