// The ring kit, checked on the display list: sizes from the space given, the track, where each
// segment starts and ends, which end is round, and the drawing order.
#include "widgets/JuskCircle.h"

#include "platform/ui/Layout.h"
#include "widgets/CircleSegmentShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/platform/ui/FixedTextMeasurer.h"
#include "tests/support/ExpectedFile.h"

using namespace ui;

namespace {

const RGBA kTrack{0.8, 0.8, 0.8, 1};
const RGBA kSegment{0, 0.4, 0.8, 1};
const RGBA kBand{0.9, 0.9, 0.5, 1};

Circle ring(std::vector<CircleSegment> segments, double overload = 0) {
    Circle c;
    c.segments = std::move(segments);
    c.overloadPct = overload;
    c.backCircleColor = Color(kTrack, kTrack);
    c.segmentCircleColor = Color(kSegment, kSegment);
    c.backSegmentColor = Color(kBand, kBand);
    return c;
}

DisplayList draw(const View& v, CGSize canvas) {
    jusk_test::FixedTextMeasurer m;
    return layout(v, canvas, EnvironmentValues{}, m);
}

DisplayList drawRing(const Circle& c, CGSize canvas = {120, 100}) {
    BaseCircleView base{c.segments,           c.overloadPct,         c.segmentOffset,   c.backCircleColor,
                        c.segmentCircleColor, c.overloadCircleColor, c.backSegmentColor};
    return draw(base, canvas);
}

double deg(double radians) { return radians * 180 / std::numbers::pi; }

// One filled arc as it shows: the angles its outer edge spans and whether it ends in a cap.
struct Drawn {
    RGBA color;
    double fromDeg = 0, toDeg = 0;
    bool roundCap = false;
};

std::vector<Drawn> filledArcs(const DisplayList& list, double radius, double lineWidth) {
    std::vector<Drawn> out;
    for (const auto& c : list.commands) {
        auto f = std::get_if<FillPathCommand>(&c);
        if (!f || f->path.isEmpty()) continue;
        Drawn d{f->color, 1e9, -1e9, false};
        for (const auto& e : f->path.elements()) {
            auto a = std::get_if<Path::Arc>(&e);
            if (!a) continue;
            if (std::abs(a->radius - (radius + lineWidth / 2)) < 1e-6) {
                d.fromDeg = std::min(d.fromDeg, deg(std::min(a->startAngle, a->endAngle)));
                d.toDeg = std::max(d.toDeg, deg(std::max(a->startAngle, a->endAngle)));
            } else if (std::abs(a->radius - lineWidth / 2) < 1e-6) {
                d.roundCap = true;
            }
        }
        out.push_back(d);
    }
    return out;
}

}  // namespace

TEST(JuskCircle, GeometryFollowsTheShorterSide) {
    struct Case { CGSize size; double side; };
    for (const Case& c : {Case{{120, 100}, 100}, Case{{100, 120}, 100}, Case{{150, 150}, 150}}) {
        auto g = BaseCircleView::geometry(c.size);
        EXPECT_DOUBLE_EQ(g.side, c.side);
        EXPECT_DOUBLE_EQ(g.lineWidth, c.side / 18.9);
        EXPECT_DOUBLE_EQ(g.radius, (c.side - c.side / 18.9) / 2);
        EXPECT_EQ(g.center, (CGPoint{c.size.width / 2, c.size.height / 2}));
    }
    auto g = BaseCircleView::geometry({120, 100});
    EXPECT_NEAR(g.lineWidth, 5.291, 5e-4);
    EXPECT_NEAR(g.radius, 47.354, 5e-4);
}

TEST(JuskCircle, TrackIsOneOverlappingArcUnderEverything) {
    DisplayList list = drawRing(ring({{0, 0, 0.3}}));
    ASSERT_FALSE(list.commands.empty());
    auto track = std::get_if<StrokePathCommand>(&list.commands.front());
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->color, kTrack);
    EXPECT_NEAR(track->style.lineWidth, 100 / 18.9, 1e-9);
    EXPECT_EQ(track->style.lineCap, LineCap::butt);
    EXPECT_EQ(track->style.lineJoin, LineJoin::miter);
    EXPECT_EQ(track->style.miterLimit, 10);
    const Path::Arc* arc = nullptr;
    for (const auto& e : track->path.elements())
        if (auto a = std::get_if<Path::Arc>(&e)) arc = a;
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->center, (CGPoint{60, 50}));
    EXPECT_NEAR(arc->radius, (100 - 100 / 18.9) / 2, 1e-9);
    EXPECT_NEAR(deg(arc->startAngle), 90, 1e-9);
    EXPECT_NEAR(deg(arc->endAngle), 480, 1e-9);
}

// Angles below are measured from three o'clock, growing clockwise on screen: twelve o'clock is
// -90 degrees.
TEST(JuskCircle, SegmentsBandAndOverloadInDrawingOrder) {
    const RGBA red = *Color::red.resolve(ColorScheme::light);
    struct Expect { RGBA color; double from, to; bool round; };
    struct Case {
        const char* name;
        Circle circle;
        std::vector<Expect> arcs;
    };
    const std::vector<Case> cases = {
        {"three segments and an overload",
         ring({{0, 0, 0.3}, {1, 0.3, 0.5}, {2, 0.5, 0.8}}, 0.3),
         {{kBand, -90, 198, false},
          {kSegment, -90, 18, false},   // starts exactly at twelve o'clock
          {kSegment, 19, 90, false},    // 1 degree after its boundary
          {kSegment, 91, 198, true},    // only the last segment is round
          {red, -90, 18, true}}},       // overload on top, from twelve o'clock
        {"no segments, no overload: the track alone", ring({}), {}},
        {"no segments with an overload", ring({}, 0.3), {{red, -90, 18, true}}},
        {"an overload of more than a turn is not clamped", ring({}, 1.2), {{red, -90, 342, true}}},
        {"an empty segment away from 0 draws nothing",
         ring({{0, 0, 0.4}, {1, 0.4, 0.4}}),
         {{kBand, -90, 54, false}, {kSegment, -90, 54, false}}},
        {"a short last segment moves whole and keeps square ends",
         ring({{0, 0.5, 0.505}}),
         {{kBand, -90, 91.8, false}, {kSegment, 91, 92.8, false}}},
        {"a short segment at 0 is not moved", ring({{0, 0, 0.005}}),
         {{kBand, -90, -88.2, false}, {kSegment, -90, -88.2, false}}},
        {"the band ends where the last listed segment ends",
         ring({{0, 0, 0.6}, {1, 0.1, 0.2}}),
         {{kBand, -90, -18, false}, {kSegment, -90, 126, false}, {kSegment, -53, -18, true}}},
    };
    const double lw = 100 / 18.9, radius = (100 - lw) / 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto arcs = filledArcs(drawRing(c.circle), radius, lw);
        std::vector<Drawn> visible;
        for (const auto& a : arcs)
            if (a.color.alpha > 0) visible.push_back(a);
        ASSERT_EQ(visible.size(), c.arcs.size());
        for (size_t i = 0; i < visible.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(visible[i].color, c.arcs[i].color);
            EXPECT_NEAR(visible[i].fromDeg, c.arcs[i].from, 1e-9);
            EXPECT_NEAR(visible[i].toDeg, c.arcs[i].to, 1e-9);
            EXPECT_EQ(visible[i].roundCap, c.arcs[i].round);
        }
    }
}

// The shape on its own: the round end is a 0.1 degree tail with round caps added to the body.
TEST(CircleSegmentShape, RoundEndIsATailOnTheBody) {
    CircleSegmentShape s{0.25, 0.5, Angle::degrees(1), 40, 6, true};
    auto a = s.arc();
    ASSERT_FALSE(a.empty);
    EXPECT_NEAR(a.startAngle.degreesValue(), 1, 1e-9);
    EXPECT_NEAR(a.endAngle.degreesValue(), 90, 1e-9);
    EXPECT_TRUE(a.roundEnd);

    Path p = s.path({{500, 500}, {100, 80}});
    std::vector<Path::Arc> outer;
    int caps = 0;
    for (const auto& e : p.elements()) {
        if (auto arc = std::get_if<Path::Arc>(&e)) {
            // The rectangle's origin is not added: the centre is the middle of its size.
            if (arc->radius != 3) {
                EXPECT_EQ(arc->center, (CGPoint{50, 40}));
            }
            if (arc->radius == 43 && arc->endAngle > arc->startAngle) outer.push_back(*arc);
            if (arc->radius == 3) ++caps;
        }
    }
    ASSERT_EQ(outer.size(), 2u);
    EXPECT_NEAR(deg(outer[0].endAngle), 89.9, 1e-9);
    EXPECT_NEAR(deg(outer[1].startAngle), 89.9, 1e-9);
    EXPECT_NEAR(deg(outer[1].endAngle), 90, 1e-9);
    EXPECT_EQ(caps, 2);  // both ends of the tail; the one at its start lies inside the body

    s.setAnimatableData(0.75);
    EXPECT_EQ(s.endPercent, 0.75);
    EXPECT_EQ(s.animatableData(), 0.75);
}

TEST(JuskCircle, RingDumps) {
    struct Case { const char* file; Circle circle; CGSize canvas; };
    const Case cases[] = {
        {"ring-three-segments-overload", ring({{0, 0, 0.3}, {1, 0.3, 0.5}, {2, 0.5, 0.8}}, 0.3), {120, 100}},
        {"ring-empty", ring({}), {100, 100}},
    };
    for (const auto& c : cases) {
        jusk_test::expectMatchesFile(drawRing(c.circle, c.canvas).dump(),
                                     std::string("tests/widgets/expected/") + c.file + ".txt");
    }
}
