/*
 * Draws the kit's ring and picks its centre view. BaseCircleView stacks, from the bottom up, the
 * full stroked track, a band from 0 to the last segment's end, each segment and the overload arc.
 * JuskCircle copies its Circle into a BaseCircleView and lays the CircleSize centre view over it.
 * All sizes come from the space the reader offers when the view is laid out.
 */
#include "widgets/JuskCircle.h"

#include "widgets/BigFastingView.h"
#include "widgets/BigNutrientView.h"
#include "widgets/CircleSegmentShape.h"
#include "widgets/MediumNutrientView.h"
#include "widgets/SmallNutrientView.h"

using ui::View;

View CircleSize::centreView() const {
    // One overload per variant case, so std::visit always finds a centre view for whichever case
    // is stored.
    struct Visitor {
        View operator()(const Small& s) const { return SmallNutrientView{s.valueText, s.subValueText}; }
        View operator()(const Medium& m) const {
            return MediumNutrientView{m.title, m.valueText, m.subValueText};
        }
        View operator()(const Big& b) const {
            return BigNutrientView{b.title,       b.eatenValue, b.leftValue,  b.percents,
                                   b.consumedText, b.leftText,  b.percentsText};
        }
        View operator()(const BigFasting& f) const {
            return BigFastingView{f.title, f.fastingDescriptionText, f.fastingRemaningText, f.fastingTimerDate,
                                  f.fastingState};
        }
    };
    return std::visit(Visitor{}, value_);
}

BaseCircleView::Geometry BaseCircleView::geometry(ui::CGSize size) {
    Geometry g;
    // For 100 × 80: side 80, lineWidth ≈ 4.23, radius ≈ 37.88. Halving side minus lineWidth puts
    // the stroke's outer edge on half the shorter side.
    g.side = size.height < size.width ? size.height : size.width;
    g.lineWidth = g.side / 18.9;
    g.radius = (g.side - g.lineWidth) / 2;
    g.center = {size.width / 2, size.height / 2};
    return g;
}

View BaseCircleView::body() const {
    BaseCircleView ring = *this;
    return ui::GeometryReader([ring](const ui::GeometryProxy& proxy) -> View {
        Geometry g = geometry(proxy.size);

        // The track overlaps itself by 30 degrees so that it shows no seam.
        ui::Path track;
        track.addArc(g.center, g.radius, ui::Angle::degrees(90), ui::Angle::degrees(480), false);
        ui::StrokeStyle trackStyle{.lineWidth = g.lineWidth, .lineCap = ui::LineCap::butt,
                                   .lineJoin = ui::LineJoin::miter, .miterLimit = 10};

        // The band ends where the last segment in the vector ends, so segments must be stored in
        // order; an empty list gives a band of length 0.
        double lastEnd = ring.segmentPcts.empty() ? 0 : ring.segmentPcts.back().endPercent;
        CircleSegmentShape back{0, lastEnd, ui::Angle{}, g.radius, g.lineWidth, false};

        // The true flag goes to the segment whose id equals count − 1; ids are compared, not
        // positions in the vector.
        int lastId = static_cast<int>(ring.segmentPcts.size()) - 1;
        View segments = ui::ForEach(ring.segmentPcts, [&](const CircleSegment& s) -> View {
            CircleSegmentShape shape{s.startPercent, s.endPercent, ring.segmentOffset, g.radius, g.lineWidth,
                                     s.id == lastId};
            return shape.fill(ring.segmentCircleColor);
        });

        // The overload arc ignores segmentOffset and always starts at zero.
        CircleSegmentShape overload{0, ring.overloadPct, ui::Angle{}, g.radius, g.lineWidth, true};

        // Layers are drawn in list order, so later ones cover earlier ones.
        return ui::ZStack(ui::Alignment::center, {
            ui::Shape(track).stroke(ring.backCircleColor, trackStyle),
            back.fill(ring.backSegmentColor),
            segments,
            overload.fill(ring.overloadCircleColor),
        });
    });
}

View JuskCircle::body() const {
    BaseCircleView ring{circle.segments,          circle.overloadPct,         circle.segmentOffset,
                        circle.backCircleColor,   circle.segmentCircleColor,  circle.overloadCircleColor,
                        circle.backSegmentColor};
    // The ring becomes a View through its conversion operator, under the centre view.
    return ui::ZStack(ui::Alignment::center, {ring, size.centreView()});
}
