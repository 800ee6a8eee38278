// The outline of one ring arc, to be filled: a stroke of `lineWidth` along the circle of
// `radius` around the middle of the rectangle it is laid out in, from `startPercent` to
// `endPercent` of a turn (0 at twelve o'clock, growing clockwise on screen).
//
// An arc that does not start at 0 is moved forward by `offsetAngle` so that neighbouring
// segments show a small gap; a short arc (under 1 % of a turn) is moved as a whole and keeps
// square ends, since a round end would be longer than the arc. With `roundStroke` a longer arc
// ends in a half disc reaching `lineWidth` / 2 past its end; its start stays square. Equal start
// and end give an empty outline, and so does an arc that does not run forwards once percents
// below 0 are taken as 0, or one with a percent that is not a number. An arc of a turn or more
// covers the whole ring: it is drawn as exactly one turn ending where it ends, so that its cost
// does not grow with the value. A plain value.
#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Path.h"
#include "platform/ui/View.h"

struct CircleSegmentShape {
    double startPercent = 0;
    double endPercent = 0;
    ui::Angle offsetAngle;
    ui::CGFloat radius = 0;
    ui::CGFloat lineWidth = 0;
    bool roundStroke = false;

    // The arc between two angles, before it is stroked into an outline: what `path` outlines.
    struct Arc {
        bool empty = true;
        ui::Angle startAngle;
        ui::Angle endAngle;
        bool roundEnd = false;
    };
    Arc arc() const;

    ui::Path path(ui::CGRect rect) const;

    // Animations move the end of the arc.
    double animatableData() const { return endPercent; }
    void setAnimatableData(double value) { endPercent = value; }

    ui::Shape shape() const;
    ui::View fill(const ui::Color& color) const { return shape().fill(color); }
};
