// Paths, stroke styles and angles: the vector outlines that shapes draw.
//
// A `Path` is a list of elements in the coordinates of the view that draws it (origin at the
// view's top-left corner, y down). `addArc` follows the platform's arc call: angles in radians
// measured from the positive x axis towards the positive y axis, and `clockwise` names the
// direction in a y-up system, so `clockwise: false` runs clockwise on the screen (angles grow).
// When the sweep does not go the asked way the end angle is moved by whole turns (an arc from 90
// to 480 degrees, not clockwise, covers 390 degrees). An arc after a current point joins it with a
// line, as the platform's call does.
//
// `strokedPath` returns the outline of the stroke as a fillable path (arcs stay arcs, caps are
// added at the open ends of each subpath; joins between elements are not mitred).
//
// Values; safe to copy and use from any thread.
#pragma once

#include <numbers>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/Geometry.h"

namespace ui {

struct Angle {
  double radians = 0;
  static Angle degrees(double d) { return Angle{d * std::numbers::pi / 180.0}; }
  static Angle radiansValue(double r) { return Angle{r}; }
  double degreesValue() const { return radians * 180.0 / std::numbers::pi; }
  Angle operator+(Angle o) const { return Angle{radians + o.radians}; }
  Angle operator-(Angle o) const { return Angle{radians - o.radians}; }
  bool operator==(const Angle&) const = default;
};

enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

struct StrokeStyle {
  CGFloat lineWidth = 1;
  LineCap lineCap = LineCap::butt;
  LineJoin lineJoin = LineJoin::miter;
  CGFloat miterLimit = 10;
  bool operator==(const StrokeStyle&) const = default;
};

class Path {
 public:
  struct MoveTo { CGPoint to; bool operator==(const MoveTo&) const = default; };
  struct LineTo { CGPoint to; bool operator==(const LineTo&) const = default; };
  // An arc in screen terms: from `startAngle` to `endAngle` (radians, already normalised so that
  // the sweep runs the way asked; angles grow clockwise on screen).
  struct Arc {
    CGPoint center;
    CGFloat radius = 0;
    double startAngle = 0;
    double endAngle = 0;
    bool operator==(const Arc&) const = default;
  };
  struct Close { bool operator==(const Close&) const = default; };
  using Element = std::variant<MoveTo, LineTo, Arc, Close>;

  Path() = default;

  void move(CGPoint to);
  void addLine(CGPoint to);
  void addArc(CGPoint center, CGFloat radius, Angle startAngle, Angle endAngle, bool clockwise);
  void addRect(CGRect rect);
  void addEllipse(CGRect rect);  // the circle inscribed in the rectangle (widgets draw only circles)
  void addRoundedRect(CGRect rect, CGFloat cornerRadius);
  void closeSubpath();
  void addPath(const Path& other);

  Path strokedPath(const StrokeStyle& style) const;
  Path offsetBy(CGFloat dx, CGFloat dy) const;

  bool isEmpty() const { return elements_.empty(); }
  const std::vector<Element>& elements() const { return elements_; }

  // One element a line: "M x y", "L x y", "A cx cy r a0 a1" (degrees), "Z"; lengths to 0.01.
  std::string description() const;

  bool operator==(const Path&) const = default;

 private:
  bool hasCurrentPoint() const;
  CGPoint currentPoint() const;
  std::vector<Element> elements_;
};

}  // namespace ui
