// Internal to the view layer: the nodes behind `View` values and the state of one layout pass.
// Other layers use View.h and Layout.h.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "platform/ui/DisplayList.h"
#include "platform/ui/Environment.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/View.h"

namespace ui {

enum class Axis { none, horizontal, vertical };

struct LayoutContext {
  explicit LayoutContext(TextMeasurer& m) : measurer(m) {}
  TextMeasurer& measurer;
  DisplayList* out = nullptr;
  std::optional<View> containerBackground;
  // Views built during the pass (geometry readers, environment readers) stay alive until its
  // end, so that cached sizes never refer to a freed node.
  std::vector<View> keepAlive;
  std::map<const ViewNode*, View> builtForEnvironment;

  struct Key {
    const ViewNode* node;
    double w, h;
    int axis;
    std::string font;
    double fontSize;
    int lineLimit;
    double minimumScaleFactor;
    bool operator<(const Key& o) const {
      return std::tie(node, w, h, axis, font, fontSize, lineLimit, minimumScaleFactor) <
             std::tie(o.node, o.w, o.h, o.axis, o.font, o.fontSize, o.lineLimit, o.minimumScaleFactor);
    }
  };
  std::map<Key, CGSize> sizes;
};

class ViewNode {
 public:
  virtual ~ViewNode() = default;

  // The size the view chooses for `proposal`. Cached per pass; implementations override `measure`.
  CGSize sizeThatFits(ProposedViewSize proposal, const EnvironmentValues& env, LayoutContext& ctx,
                      Axis axis = Axis::none) const;
  // Draws the view into `frame` (absolute canvas points; its size is what the view chose for
  // `proposal`).
  virtual void place(CGRect frame, ProposedViewSize proposal, const EnvironmentValues& env,
                     LayoutContext& ctx, Axis axis) const = 0;
  // Distance from the top of the view to its first (or last) text baseline, if it has text.
  virtual std::optional<CGFloat> baseline(CGSize, ProposedViewSize, bool /*first*/,
                                          const EnvironmentValues&, LayoutContext&) const {
    return std::nullopt;
  }
  virtual bool isEmpty() const { return false; }
  // For a spacer, its minimum length: stacks give spacers only what their other children leave.
  virtual std::optional<CGFloat> spacerMinLength() const { return std::nullopt; }
  // The views of a group, which stacks take as their own children.
  virtual const std::vector<View>* groupChildren() const { return nullptr; }

 protected:
  virtual CGSize measure(ProposedViewSize proposal, const EnvironmentValues& env, LayoutContext& ctx,
                         Axis axis) const = 0;
};

// Where a child of `size` goes inside `container` with `alignment` (baselines count as top).
CGPoint alignedOffset(CGSize container, CGSize size, Alignment alignment);

}  // namespace ui
