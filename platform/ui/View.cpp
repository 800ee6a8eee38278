#include "platform/ui/View.h"

#include "platform/ui/ViewNodes.h"

namespace ui {
namespace {

using namespace viewdetail;

class EmptyNode final : public ViewNode {
 public:
  void place(CGRect, ProposedViewSize, const EnvironmentValues&, LayoutContext&, Axis) const override {}
  bool isEmpty() const override { return true; }

 protected:
  CGSize measure(ProposedViewSize, const EnvironmentValues&, LayoutContext&, Axis) const override {
    return {};
  }
};

class ColorNode final : public ViewNode {
 public:
  explicit ColorNode(Color color) : color_(std::move(color)) {}
  void place(CGRect frame, ProposedViewSize, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    auto rgba = color_.resolve(env.colorScheme);
    if (!rgba || !ctx.out) return;
    Path p;
    p.addRect(frame);
    ctx.out->commands.emplace_back(std::in_place_type<FillPathCommand>, p, *rgba);
  }

 protected:
  CGSize measure(ProposedViewSize p, const EnvironmentValues&, LayoutContext&, Axis) const override {
    return fillProposal(p);
  }

 private:
  Color color_;
};

}  // namespace

namespace viewdetail {

std::shared_ptr<const ViewNode> emptyNode() {
  static const auto node = std::make_shared<const EmptyNode>();
  return node;
}

}  // namespace viewdetail

// -----------------------------------------------------------------------------------------------

CGSize ViewNode::sizeThatFits(ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis axis) const {
  LayoutContext::Key key{this, keyLength(p.width), keyLength(p.height), static_cast<int>(axis), env.font.name,
                         env.font.size, env.lineLimit.value_or(-1), env.minimumScaleFactor};
  auto it = ctx.sizes.find(key);
  if (it != ctx.sizes.end()) return it->second;
  CGSize s = measure(p, env, ctx, axis);
  ctx.sizes.emplace(key, s);
  return s;
}

CGPoint alignedOffset(CGSize container, CGSize size, Alignment a) {
  CGPoint o;
  switch (a.horizontal) {
    case HorizontalAlignment::leading: o.x = 0; break;
    case HorizontalAlignment::center: o.x = (container.width - size.width) / 2; break;
    case HorizontalAlignment::trailing: o.x = container.width - size.width; break;
  }
  switch (a.vertical) {
    case VerticalAlignment::center: o.y = (container.height - size.height) / 2; break;
    case VerticalAlignment::bottom: o.y = container.height - size.height; break;
    default: o.y = 0; break;
  }
  return o;
}

View::View() : node_(emptyNode()) {}
View::View(const Color& color) : node_(std::make_shared<const ColorNode>(color)) {}
View::View(std::shared_ptr<const ViewNode> node) : node_(node ? std::move(node) : emptyNode()) {}

bool View::isEmpty() const { return node_->isEmpty(); }

View EmptyView() { return View(); }

}  // namespace ui
