// The ring kit, checked on the display list: sizes from the space given, the track, where each
// segment starts and ends, which end is round, and the drawing order.
#include "widgets/JuskCircle.h"

#include "platform/render/CairoPlayer.h"
#include "platform/ui/Layout.h"
#include "widgets/CircleSegmentShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>

#include "tests/platform/ui/FixedTextMeasurer.h"
#include "tests/support/ExpectedFile.h"
#include "tests/support/TempDir.h"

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
        {"an overload of more than a turn covers the whole turn once, ending where it ends",
         ring({}, 1.2), {{red, -18, 342, true}}},
        {"an overload of many turns is one whole turn", ring({}, 1e6 + 0.25), {{red, 0, 360, true}}},
        {"an endless overload is one whole turn from twelve o'clock",
         ring({}, std::numeric_limits<double>::infinity()), {{red, -90, 270, true}}},
        {"progress below 0 draws nothing, not the long way round", ring({{0, 0, -0.2}}, -1.2), {}},
        {"a segment that runs backwards draws nothing",
         ring({{0, 0, 0.5}, {1, 0.5, 0.3}}),
         {{kBand, -90, 18, false}, {kSegment, -90, 90, false}}},
        {"a segment beyond a turn is one whole turn, the band too",
         ring({{0, 0, 3.5}}), {{kBand, 90, 450, false}, {kSegment, 90, 450, true}}},
        {"percents that are not numbers draw nothing",
         ring({{0, 0, std::numeric_limits<double>::quiet_NaN()}}, std::numeric_limits<double>::quiet_NaN()), {}},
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

namespace {

// What a drawing costs the players: path elements, and how far the arcs among them sweep (a
// player traces an arc piece by piece, so its work grows with the sweep).
struct Cost {
    size_t elements = 0;
    double sweepDeg = 0;
    bool operator==(const Cost&) const = default;
};

void addCost(Cost& cost, const Path& path) {
    for (const auto& e : path.elements()) {
        ++cost.elements;
        if (auto a = std::get_if<Path::Arc>(&e)) cost.sweepDeg += std::abs(deg(a->endAngle - a->startAngle));
    }
}

Cost costOf(const DisplayList& list) {
    Cost cost;
    for (const auto& c : list.commands) {
        if (auto f = std::get_if<FillPathCommand>(&c)) addCost(cost, f->path);
        if (auto s = std::get_if<StrokePathCommand>(&c)) addCost(cost, s->path);
    }
    return cost;
}

// A nutrient ring at `times` its goal, as the nutrient views build it: one segment up to the
// value and the part beyond the goal as overload.
Circle ringAt(double times) { return ring({{0, 0, times}}, times - 1 > 0 ? times - 1 : 0); }

}  // namespace

// However far past its goal a ring is, it draws what a ring twice its goal draws: every arc is
// a whole turn at most, so the cost does not grow with the value.
TEST(JuskCircle, DrawingCostDoesNotGrowWithTheValue) {
    const Cost twice = costOf(drawRing(ringAt(2)));
    const Cost atGoal = costOf(drawRing(ringAt(1)));
    // At its goal the ring has no overload; past it one more arc is drawn, no longer than the
    // full segment under it.
    EXPECT_LT(atGoal.elements, twice.elements);
    EXPECT_LE(twice.elements, 2 * atGoal.elements);
    EXPECT_LE(twice.sweepDeg, 2 * atGoal.sweepDeg);
    for (double times : {3.0, 1e6, 1e300, std::numeric_limits<double>::max(),
                         std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(times);
        const Cost far = costOf(drawRing(ringAt(times)));
        EXPECT_EQ(far.elements, twice.elements);
        EXPECT_NEAR(far.sweepDeg, twice.sweepDeg, 1e-6);
    }
}

// The same through the SVG player, whose path data grows with every piece of arc it traces.
TEST(JuskCircle, SVGOfARingFarPastItsGoalIsTheSizeOfAFullRing) {
    testsupport::TempDir dir;
    // The path data of the file, every "d" attribute in order (ids of the file's parts are left
    // out: they count up over the process).
    auto pathData = [&](double times) {
        const auto file = dir / ("ring-" + std::to_string(times) + ".svg");
        EXPECT_TRUE(render::writeSVG(drawRing(ringAt(times)), file.string()));
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        std::string svg = text.str(), data;
        for (size_t at = svg.find(" d=\""); at != std::string::npos; at = svg.find(" d=\"", at + 1)) {
            size_t end = svg.find('"', at + 4);
            data += svg.substr(at + 4, end - at - 4) + "\n";
        }
        return data;
    };
    const auto atGoal = pathData(1), twice = pathData(2);
    EXPECT_GT(twice.size(), atGoal.size());
    EXPECT_LE(twice.size(), 2 * atGoal.size());
    EXPECT_EQ(pathData(1000), twice);
    EXPECT_EQ(pathData(1e6), twice);
}
