// Shapes and paths: filled or stroked outlines that take the space they are offered.
#include "platform/ui/ViewNodes.h"

#include <algorithm>

namespace ui {
namespace {

using namespace viewdetail;

// Fills or strokes a path built for the frame it is placed in, so the same shape follows whatever
// size its parent gives it.
class ShapeNode final : public ViewNode {
 public:
  ShapeNode(std::function<Path(CGRect)> path, Color color, std::optional<StrokeStyle> stroke)
      : path_(std::move(path)), color_(std::move(color)), stroke_(stroke) {}
  void place(CGRect frame, ProposedViewSize, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    if (!ctx.out) return;
    auto rgba = color_.resolve(env.colorScheme);
    // A colour that does not resolve for the scheme, or an empty path, draws nothing.
    if (!rgba) return;
    // The path is built in local coordinates with origin 0,0, then shifted to the frame's absolute
    // canvas position.
    Path p = path_(CGRect{{0, 0}, frame.size});
    if (p.isEmpty()) return;
    p = p.offsetBy(frame.origin.x, frame.origin.y);
    if (stroke_) {
      ctx.out->commands.emplace_back(std::in_place_type<StrokePathCommand>, p, *rgba, *stroke_);
    } else {
      ctx.out->commands.emplace_back(std::in_place_type<FillPathCommand>, p, *rgba);
    }
  }

 protected:
  // A shape takes everything it is offered, with 10 points for an unspecified length.
  CGSize measure(ProposedViewSize p, const EnvironmentValues&, LayoutContext&, Axis) const override {
    return fillProposal(p);
  }

 private:
  std::function<Path(CGRect)> path_;
  Color color_;
  std::optional<StrokeStyle> stroke_;
};

}  // namespace

Shape::Shape(std::function<Path(CGRect)> pathInRect) : pathInRect_(std::move(pathInRect)) {}
// A fixed path ignores the rect it is given, so it neither scales nor moves with the frame.
Shape::Shape(Path path) : pathInRect_([path](CGRect) { return path; }) {}

View Shape::fill(const Color& color) const { return View(std::make_shared<const ShapeNode>(pathInRect_, color, std::nullopt)); }
View Shape::stroke(const Color& color, const StrokeStyle& style) const {
  return View(std::make_shared<const ShapeNode>(pathInRect_, color, style));
}
View Shape::stroke(const Color& color, CGFloat lineWidth) const { return stroke(color, StrokeStyle{lineWidth}); }

Shape Rectangle() {
  return Shape([](CGRect r) {
    Path p;
    p.addRect(r);
    return p;
  });
}
Shape RoundedRectangle(CGFloat cornerRadius) {
  return Shape([cornerRadius](CGRect r) {
    Path p;
    p.addRoundedRect(r, cornerRadius);
    return p;
  });
}
Shape Capsule() {
  return Shape([](CGRect r) {
    Path p;
    // The corner radius is half the shorter side, so a 100×40 rect gets radius 20 and fully round
    // ends.
    p.addRoundedRect(r, std::min(r.size.width, r.size.height) / 2);
    return p;
  });
}
Shape Ellipse() {
  return Shape([](CGRect r) {
    Path p;
    p.addEllipse(r);
    return p;
  });
}

}  // namespace ui
