#include "widgets/CircleSegmentShape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kShortSpan = 0.01;               // 3.6 degrees
const ui::Angle kTail = ui::Angle::degrees(0.1);  // length of the round-capped end piece

ui::Angle percentAngle(double percent) {
    return ui::Angle{percent * 360.0 * std::numbers::pi / 180.0 - std::numbers::pi / 2.0};
}

ui::StrokeStyle stroke(ui::CGFloat width, ui::LineCap cap) {
    return ui::StrokeStyle{.lineWidth = width, .lineCap = cap, .lineJoin = ui::LineJoin::miter, .miterLimit = 10};
}

}  // namespace

CircleSegmentShape::Arc CircleSegmentShape::arc() const {
    Arc a;
    // A percent that is not a number says nothing about where to draw; progress below 0 is no
    // progress at all (a negative amount, such as a correction, must not come out as a long arc
    // the other way round the ring). An arc that does not run forwards is empty.
    if (std::isnan(startPercent) || std::isnan(endPercent)) return a;
    double start = std::max(startPercent, 0.0);
    double end = std::max(endPercent, 0.0);
    if (!(end > start)) return a;
    a.empty = false;
    if (end - start >= 1) {
        // Once an arc reaches all the way round it covers the whole turn however far it goes on,
        // and only where it ends still shows (its round end). Draw exactly one turn ending there,
        // so that a value far past its goal costs what a full ring costs. The turn drawn ends at
        // the angle at which an arc of between one and two turns with the same end would end.
        double endTurn = 1 + (std::isfinite(end) ? end - std::floor(end) : 0);
        a.endAngle = percentAngle(endTurn);
        a.startAngle = a.endAngle - ui::Angle{2 * std::numbers::pi};
        a.roundEnd = roundStroke;
        return a;
    }
    a.startAngle = percentAngle(start);
    a.endAngle = percentAngle(end);
    bool isShort = end - start < kShortSpan;
    if (start > 0) {
        a.startAngle = a.startAngle + offsetAngle;
        if (isShort) a.endAngle = a.endAngle + offsetAngle;
    }
    a.roundEnd = roundStroke && !isShort;
    return a;
}

ui::Path CircleSegmentShape::path(ui::CGRect rect) const {
    Arc a = arc();
    if (a.empty) return {};
    ui::CGPoint center{rect.size.width / 2, rect.size.height / 2};
    auto arcPath = [&](ui::Angle from, ui::Angle to) {
        ui::Path p;
        p.addArc(center, radius, from, to, false);
        return p;
    };
    if (!a.roundEnd) {
        return arcPath(a.startAngle, a.endAngle).strokedPath(stroke(lineWidth, ui::LineCap::butt));
    }
    ui::Angle bodyEnd = a.endAngle - kTail;
    ui::Path outline = arcPath(a.startAngle, bodyEnd).strokedPath(stroke(lineWidth, ui::LineCap::butt));
    outline.addPath(arcPath(bodyEnd, a.endAngle).strokedPath(stroke(lineWidth, ui::LineCap::round)));
    return outline;
}

ui::Shape CircleSegmentShape::shape() const {
    CircleSegmentShape copy = *this;
    return ui::Shape([copy](ui::CGRect rect) { return copy.path(rect); });
}
