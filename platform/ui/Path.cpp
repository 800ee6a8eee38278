#include "platform/ui/Path.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ui {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

CGPoint pointOnCircle(CGPoint c, double r, double a) {
  return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

// Appends a full circle, clockwise on screen like every outline piece below, so that the
// pieces join under the non-zero fill rule.
void appendCircle(Path& out, CGPoint c, double r) {
  if (r <= 0) return;
  out.addEllipse({{c.x - r, c.y - r}, {2 * r, 2 * r}});
}

void appendQuad(Path& out, CGPoint a, CGPoint b, CGPoint c, CGPoint d) {
  out.move(a);
  out.addLine(b);
  out.addLine(c);
  out.addLine(d);
  out.closeSubpath();
}

// The cap at an open end `p` whose outward direction is `dir` (unit vector).
void appendCap(Path& out, CGPoint p, CGPoint dir, double hw, LineCap cap) {
  if (cap == LineCap::round) {
    appendCircle(out, p, hw);
  } else if (cap == LineCap::square) {
    CGPoint n{-dir.y, dir.x};
    CGPoint a{p.x - n.x * hw, p.y - n.y * hw};
    CGPoint b{p.x + dir.x * hw - n.x * hw, p.y + dir.y * hw - n.y * hw};
    CGPoint c{p.x + dir.x * hw + n.x * hw, p.y + dir.y * hw + n.y * hw};
    CGPoint d{p.x + n.x * hw, p.y + n.y * hw};
    // Keep the clockwise orientation: a, b, c, d is clockwise when n is dir turned clockwise.
    appendQuad(out, a, b, c, d);
  }
}

struct Segment {
  CGPoint from, to;
  CGPoint startDir, endDir;  // unit tangents in the direction of travel
};

}  // namespace

ProposedViewSize ProposedViewSize::infinity() {
  return {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
}

bool Path::hasCurrentPoint() const {
  return !elements_.empty() && !std::holds_alternative<Close>(elements_.back());
}

CGPoint Path::currentPoint() const {
  // The point where the last element ended; after a close, the start of that subpath.
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
    if (auto m = std::get_if<MoveTo>(&*it)) return m->to;
    if (auto l = std::get_if<LineTo>(&*it)) return l->to;
    if (auto a = std::get_if<Arc>(&*it)) return pointOnCircle(a->center, a->radius, a->endAngle);
  }
  return {};
}

void Path::move(CGPoint to) { elements_.push_back(MoveTo{to}); }

void Path::addLine(CGPoint to) {
  if (!hasCurrentPoint()) {
    move(to);
    return;
  }
  elements_.push_back(LineTo{to});
}

void Path::addArc(CGPoint center, CGFloat radius, Angle startAngle, Angle endAngle, bool clockwise) {
  double a0 = startAngle.radians, a1 = endAngle.radians;
  if (!std::isfinite(a0) || !std::isfinite(a1) || !std::isfinite(radius)) return;  // nothing to draw
  if (!clockwise) {
    if (a1 < a0) a1 += std::ceil((a0 - a1) / kTwoPi) * kTwoPi;  // angles grow on screen
  } else {
    if (a1 > a0) a1 -= std::ceil((a1 - a0) / kTwoPi) * kTwoPi;
  }
  CGPoint start = pointOnCircle(center, radius, a0);
  if (hasCurrentPoint()) {
    elements_.push_back(LineTo{start});
  } else {
    move(start);
  }
  elements_.push_back(Arc{center, radius, a0, a1});
}

void Path::addRect(CGRect r) {
  move(r.origin);
  elements_.push_back(LineTo{{r.maxX(), r.minY()}});
  elements_.push_back(LineTo{{r.maxX(), r.maxY()}});
  elements_.push_back(LineTo{{r.minX(), r.maxY()}});
  closeSubpath();
}

void Path::addEllipse(CGRect r) {
  double radius = std::min(r.size.width, r.size.height) / 2;
  CGPoint c{r.midX(), r.midY()};
  move(pointOnCircle(c, radius, 0));
  elements_.push_back(Arc{c, radius, 0, kTwoPi});
  closeSubpath();
}

void Path::addRoundedRect(CGRect r, CGFloat radius) {
  radius = std::max(0.0, std::min({radius, r.size.width / 2, r.size.height / 2}));
  const double pi = std::numbers::pi;
  move({r.minX() + radius, r.minY()});
  elements_.push_back(LineTo{{r.maxX() - radius, r.minY()}});
  elements_.push_back(Arc{{r.maxX() - radius, r.minY() + radius}, radius, -pi / 2, 0});
  elements_.push_back(LineTo{{r.maxX(), r.maxY() - radius}});
  elements_.push_back(Arc{{r.maxX() - radius, r.maxY() - radius}, radius, 0, pi / 2});
  elements_.push_back(LineTo{{r.minX() + radius, r.maxY()}});
  elements_.push_back(Arc{{r.minX() + radius, r.maxY() - radius}, radius, pi / 2, pi});
  elements_.push_back(LineTo{{r.minX(), r.minY() + radius}});
  elements_.push_back(Arc{{r.minX() + radius, r.minY() + radius}, radius, pi, 1.5 * pi});
  closeSubpath();
}

void Path::closeSubpath() {
  if (hasCurrentPoint()) elements_.push_back(Close{});
}

void Path::addPath(const Path& other) {
  elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
}

Path Path::offsetBy(CGFloat dx, CGFloat dy) const {
  Path out = *this;
  for (auto& e : out.elements_) {
    std::visit(
        [&](auto& el) {
          using T = std::decay_t<decltype(el)>;
          if constexpr (std::is_same_v<T, MoveTo> || std::is_same_v<T, LineTo>) {
            el.to.x += dx;
            el.to.y += dy;
          } else if constexpr (std::is_same_v<T, Arc>) {
            el.center.x += dx;
            el.center.y += dy;
          }
        },
        e);
  }
  return out;
}

Path Path::strokedPath(const StrokeStyle& style) const {
  Path out;
  const double hw = style.lineWidth / 2;
  if (hw <= 0) return out;

  std::vector<Segment> segments;
  CGPoint subpathStart{}, current{};
  bool closed = false;

  auto flush = [&]() {
    if (segments.empty()) return;
    if (!closed) {
      const Segment& first = segments.front();
      const Segment& last = segments.back();
      appendCap(out, first.from, {-first.startDir.x, -first.startDir.y}, hw, style.lineCap);
      appendCap(out, last.to, last.endDir, hw, style.lineCap);
    }
    if (style.lineJoin == LineJoin::round) {
      for (size_t i = 0; i + 1 < segments.size(); ++i) appendCircle(out, segments[i].to, hw);
    }
    segments.clear();
    closed = false;
  };

  auto lineSegment = [&](CGPoint p, CGPoint q) {
    double dx = q.x - p.x, dy = q.y - p.y, len = std::hypot(dx, dy);
    if (len == 0) return;
    CGPoint d{dx / len, dy / len}, n{-d.y * hw, d.x * hw};
    appendQuad(out, {p.x - n.x, p.y - n.y}, {q.x - n.x, q.y - n.y}, {q.x + n.x, q.y + n.y},
               {p.x + n.x, p.y + n.y});
    segments.push_back({p, q, d, d});
  };

  for (const auto& e : elements_) {
    if (auto m = std::get_if<MoveTo>(&e)) {
      flush();
      subpathStart = current = m->to;
    } else if (auto l = std::get_if<LineTo>(&e)) {
      lineSegment(current, l->to);
      current = l->to;
    } else if (auto a = std::get_if<Arc>(&e)) {
      if (a->startAngle == a->endAngle) continue;
      double lo = std::min(a->startAngle, a->endAngle), hi = std::max(a->startAngle, a->endAngle);
      double outer = a->radius + hw, inner = std::max(0.0, a->radius - hw);
      out.move(pointOnCircle(a->center, outer, lo));
      out.elements_.push_back(Arc{a->center, outer, lo, hi});
      out.elements_.push_back(LineTo{pointOnCircle(a->center, inner, hi)});
      if (inner > 0) out.elements_.push_back(Arc{a->center, inner, hi, lo});
      out.closeSubpath();
      double sign = a->endAngle > a->startAngle ? 1 : -1;
      auto tangent = [&](double ang) { return CGPoint{-std::sin(ang) * sign, std::cos(ang) * sign}; };
      CGPoint from = pointOnCircle(a->center, a->radius, a->startAngle);
      CGPoint to = pointOnCircle(a->center, a->radius, a->endAngle);
      segments.push_back({from, to, tangent(a->startAngle), tangent(a->endAngle)});
      current = to;
    } else {
      if (current.x != subpathStart.x || current.y != subpathStart.y) lineSegment(current, subpathStart);
      closed = true;
      current = subpathStart;
      flush();
    }
  }
  flush();
  return out;
}

std::string Path::description() const {
  std::string out;
  char buf[128];
  auto r = [](double v) { return std::abs(v) < 0.005 ? 0.0 : v; };
  for (const auto& e : elements_) {
    if (auto m = std::get_if<MoveTo>(&e)) {
      std::snprintf(buf, sizeof buf, "M %.2f %.2f", r(m->to.x), r(m->to.y));
    } else if (auto l = std::get_if<LineTo>(&e)) {
      std::snprintf(buf, sizeof buf, "L %.2f %.2f", r(l->to.x), r(l->to.y));
    } else if (auto a = std::get_if<Arc>(&e)) {
      std::snprintf(buf, sizeof buf, "A %.2f %.2f r %.2f %.2f..%.2f deg", r(a->center.x),
                    r(a->center.y), a->radius, r(a->startAngle * 180 / std::numbers::pi),
                    r(a->endAngle * 180 / std::numbers::pi));
    } else {
      std::snprintf(buf, sizeof buf, "Z");
    }
    if (!out.empty()) out += "; ";
    out += buf;
  }
  return out;
}

}  // namespace ui
