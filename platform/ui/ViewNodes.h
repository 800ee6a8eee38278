// What the view files share and nobody else includes: the layout constants, small helpers, the
// base classes of modifiers, and the one empty node. Each family of views (stacks, text, images,
// shapes, frames, modifiers) lives in a file of its own and reaches the others only through View.
#pragma once

#include "platform/ui/View.h"
#include "platform/ui/ViewNode.h"

#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace ui::viewdetail {

constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr CGFloat kDefaultSpacing = 8;
inline constexpr CGFloat kDefaultSpacerLength = 8;
inline constexpr CGFloat kUnspecifiedLength = 10;

inline double keyLength(std::optional<CGFloat> v) { return v ? *v : -1.0; }

inline CGSize fillProposal(ProposedViewSize p) {
  return {p.width.value_or(kUnspecifiedLength), p.height.value_or(kUnspecifiedLength)};
}

inline RGBA resolvedForeground(const EnvironmentValues& env, const std::optional<Color>& own, bool& ok) {
  const Color& c = own ? *own : env.foregroundColor ? *env.foregroundColor : Color::primary;
  auto rgba = c.resolve(env.colorScheme);
  ok = rgba.has_value();
  return rgba.value_or(RGBA{});
}

// Children of a stack, with groups opened and empty views left out.
inline std::vector<View> flatten(const std::vector<View>& children) {
  std::vector<View> out;
  for (const auto& child : children) {
    if (!child.node() || child.node()->isEmpty()) continue;
    if (auto group = child.node()->groupChildren()) {
      auto inner = flatten(*group);
      out.insert(out.end(), inner.begin(), inner.end());
    } else {
      out.push_back(child);
    }
  }
  return out;
}

class ModifierNode : public ViewNode {
 public:
  explicit ModifierNode(View child) : child_(std::move(child)) {}

 protected:
  View child_;
};

class TransparentNode : public ModifierNode {
 public:
  using ModifierNode::ModifierNode;

  void place(CGRect frame, ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis axis) const override {
    EnvironmentValues e = env;
    adjust(e);
    record(frame, ctx);
    child_.node()->place(frame, p, e, ctx, axis);
  }
  std::optional<CGFloat> baseline(CGSize size, ProposedViewSize p, bool first, const EnvironmentValues& env,
                                  LayoutContext& ctx) const override {
    EnvironmentValues e = env;
    adjust(e);
    return child_.node()->baseline(size, p, first, e, ctx);
  }
  bool isEmpty() const override { return child_.node()->isEmpty(); }
  std::optional<CGFloat> spacerMinLength() const override { return child_.node()->spacerMinLength(); }

 protected:
  virtual void adjust(EnvironmentValues&) const {}
  virtual void record(CGRect, LayoutContext&) const {}
  CGSize measure(ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis axis) const override {
    EnvironmentValues e = env;
    adjust(e);
    return child_.node()->sizeThatFits(p, e, ctx, axis);
  }
};

// The one empty node that every empty view shares.
std::shared_ptr<const ViewNode> emptyNode();

}  // namespace ui::viewdetail
