#include "widgets/CircleSegmentShape.h"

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
    a.startAngle = percentAngle(startPercent);
    a.endAngle = percentAngle(endPercent);
    if (a.startAngle == a.endAngle) return a;
    a.empty = false;
    bool isShort = endPercent - startPercent < kShortSpan;
    if (startPercent > 0) {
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
