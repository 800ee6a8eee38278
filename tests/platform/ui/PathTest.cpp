// Paths: the platform's arc call (direction flag in y-up terms, whole-turn normalising) and
// stroke outlines.
#include "platform/ui/Path.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace ui;

namespace {

std::vector<Path::Arc> arcs(const Path& p) {
  std::vector<Path::Arc> out;
  for (const auto& e : p.elements())
    if (auto a = std::get_if<Path::Arc>(&e)) out.push_back(*a);
  return out;
}

double deg(double r) { return r * 180 / std::numbers::pi; }

}  // namespace

TEST(Path, ArcDirectionsAndSweeps) {
  struct Case {
    double start, end;
    bool clockwise;
    double sweep;  // degrees, positive = clockwise on screen
  } cases[] = {
      {90, 480, false, 390},  // more than a turn, as asked
      {-90, 18, false, 108},
      {0, -90, false, 270},   // going the screen-clockwise way round
      {0, -90, true, -90},
      {0, 90, true, -270},
      {45, 45, false, 0},
      {720, 0, false, 0},     // whole turns away: the same point
      {30, -700, false, 350},  // several turns short: -700 + 3 turns = 380
  };
  for (const auto& c : cases) {
    Path p;
    p.addArc({50, 50}, 10, Angle::degrees(c.start), Angle::degrees(c.end), c.clockwise);
    auto a = arcs(p);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_NEAR(deg(a[0].startAngle), c.start, 1e-9);
    EXPECT_NEAR(deg(a[0].endAngle - a[0].startAngle), c.sweep, 1e-9) << c.start << " " << c.end << " " << c.clockwise;
    // The subpath starts on the circle at the start angle.
    auto m = std::get_if<Path::MoveTo>(&p.elements()[0]);
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(m->to.x, 50 + 10 * std::cos(c.start * std::numbers::pi / 180), 1e-9);
  }
  // Angles that are not numbers draw nothing (and do not hang).
  Path broken;
  broken.addArc({0, 0}, 5, Angle{std::numeric_limits<double>::infinity()}, Angle::degrees(10), false);
  broken.addArc({0, 0}, 5, Angle::degrees(10), Angle{std::nan("")}, true);
  EXPECT_TRUE(broken.isEmpty());
  // After a current point the arc is joined by a line.
  Path p;
  p.move({0, 0});
  p.addArc({50, 50}, 10, Angle::degrees(0), Angle::degrees(90), false);
  ASSERT_EQ(p.elements().size(), 3u);
  EXPECT_TRUE(std::holds_alternative<Path::LineTo>(p.elements()[1]));
}

TEST(Path, StrokedArcOutlines) {
  Path arc;
  arc.addArc({60, 50}, 40, Angle::degrees(-90), Angle::degrees(0), false);
  // Butt caps: one ring sector between radius 35 and 45.
  Path butt = arc.strokedPath(StrokeStyle{10, LineCap::butt});
  auto a = arcs(butt);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_NEAR(a[0].radius, 45, 1e-9);
  EXPECT_NEAR(a[1].radius, 35, 1e-9);
  EXPECT_NEAR(deg(a[0].startAngle), -90, 1e-9);
  EXPECT_NEAR(deg(a[0].endAngle), 0, 1e-9);
  // Round caps add a disc of half the line width at each end.
  Path round = arc.strokedPath(StrokeStyle{10, LineCap::round});
  auto r = arcs(round);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_NEAR(r[2].radius, 5, 1e-9);
  EXPECT_NEAR(r[2].center.x, 60, 1e-9);  // the start, at twelve o'clock
  EXPECT_NEAR(r[2].center.y, 10, 1e-9);
  EXPECT_NEAR(r[3].center.x, 100, 1e-9);  // the end, at three o'clock
  EXPECT_NEAR(r[3].center.y, 50, 1e-9);
  // A line with square caps: a box reaching half the width past both ends.
  Path line;
  line.move({10, 10});
  line.addLine({30, 10});
  Path square = line.strokedPath(StrokeStyle{4, LineCap::square});
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (const auto& e : square.elements()) {
    CGPoint pt;
    if (auto m = std::get_if<Path::MoveTo>(&e)) pt = m->to;
    else if (auto l = std::get_if<Path::LineTo>(&e)) pt = l->to;
    else continue;
    minX = std::min(minX, pt.x), maxX = std::max(maxX, pt.x), minY = std::min(minY, pt.y), maxY = std::max(maxY, pt.y);
  }
  EXPECT_NEAR(minX, 8, 1e-9);
  EXPECT_NEAR(maxX, 32, 1e-9);
  EXPECT_NEAR(minY, 8, 1e-9);
  EXPECT_NEAR(maxY, 12, 1e-9);
  // Nothing to outline: an empty arc or a zero width.
  Path empty;
  empty.addArc({0, 0}, 5, Angle::degrees(10), Angle::degrees(10), false);
  EXPECT_TRUE(empty.strokedPath(StrokeStyle{3}).isEmpty());
  EXPECT_TRUE(arc.strokedPath(StrokeStyle{0}).isEmpty());
}
