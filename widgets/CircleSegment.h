// One coloured arc of a ring, as fractions of a full turn from twelve o'clock, clockwise.
// Callers number the segments of a ring 0, 1, 2, ... in drawing order; the last one gets the
// round end. A plain value.
#pragma once

struct CircleSegment {
    int id = 0;
    double startPercent = 0;
    double endPercent = 0;

    bool operator==(const CircleSegment&) const = default;
};
