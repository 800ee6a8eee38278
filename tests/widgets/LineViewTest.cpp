// The line view in a 300-point container: a bar 16 thick whose round caps reach the container's
// edges, filled from the left, with its text centred on it.
#include "widgets/LineView.h"

#include "platform/ui/Layout.h"

#include <gtest/gtest.h>

#include "tests/platform/ui/FixedTextMeasurer.h"
#include "tests/support/ExpectedFile.h"

using namespace ui;

namespace {

const RGBA kBack{0.85, 0.9, 0.95, 1};
const RGBA kFill{0.1, 0.5, 0.8, 1};
const foundation::NSDate kNow(800000000);

DisplayList draw(const LineView& v) {
    jusk_test::FixedTextMeasurer m;
    EnvironmentValues env;
    env.date = kNow;
    return layout(v, {300, 40}, env, m);
}

LineView line(double pct, std::optional<foundation::NSDate> timer = std::nullopt) {
    return LineView{pct, "1.2 l", timer, "left", 16, Color(kFill, kFill), Color(kBack, kBack)};
}

struct Bar {
    double from, to, y, width;
    LineCap cap;
};

std::vector<std::pair<RGBA, Bar>> bars(const DisplayList& l) {
    std::vector<std::pair<RGBA, Bar>> out;
    for (const auto& c : l.commands) {
        auto s = std::get_if<StrokePathCommand>(&c);
        if (!s) continue;
        const auto& e = s->path.elements();
        auto m = std::get_if<Path::MoveTo>(&e.at(0));
        auto to = std::get_if<Path::LineTo>(&e.at(1));
        if (!m || !to) continue;
        out.push_back({s->color, {m->to.x, to->to.x, m->to.y, s->style.lineWidth, s->style.lineCap}});
    }
    return out;
}

}  // namespace

TEST(LineView, BarSpansTheContainerAndFillsToPct) {
    struct Case { double pct; std::optional<double> fillTo; };
    // The bar runs from 8 to 292 (284 long); the fill is pct of that from the left.
    const Case cases[] = {{0, std::nullopt}, {-0.3, std::nullopt}, {0.5, 150}, {1, 292}, {1.2, 348.8}, {0.001, 8.284}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pct);
        auto b = bars(draw(line(c.pct)));
        ASSERT_EQ(b.size(), c.fillTo ? 2u : 1u);
        EXPECT_EQ(b[0].first, kBack);
        EXPECT_NEAR(b[0].second.from, 8, 0.005);
        EXPECT_NEAR(b[0].second.to, 292, 0.005);
        EXPECT_NEAR(b[0].second.y, 20, 0.005);  // a 16-high view centred in 40
        EXPECT_EQ(b[0].second.width, 16);
        EXPECT_EQ(b[0].second.cap, LineCap::round);
        if (c.fillTo) {
            EXPECT_EQ(b[1].first, kFill);
            EXPECT_NEAR(b[1].second.from, 8, 0.005);
            EXPECT_NEAR(b[1].second.to, *c.fillTo, 0.005);
            EXPECT_EQ(b[1].second.cap, LineCap::round);  // even a tiny fill shows a round dot
        }
    }
}

TEST(LineView, ValueOrTimerThenDescription) {
    struct Case { const char* name; std::optional<foundation::NSDate> timer; std::string bold; };
    const Case cases[] = {
        {"line-value", std::nullopt, "1.2 l"},
        {"line-timer", kNow.dateByAddingTimeInterval(-(2 * 3600 + 61)), "2:01:01"},  // counts up from a past date
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayList l = draw(line(0.5, c.timer));
        std::vector<DrawTextCommand> t;
        for (const auto& cmd : l.commands)
            if (auto x = std::get_if<DrawTextCommand>(&cmd)) t.push_back(*x);
        ASSERT_EQ(t.size(), 2u);
        EXPECT_EQ(t[0].text, c.bold);
        EXPECT_EQ(t[0].font, Font::custom("SFProDisplay-Bold", 14));
        EXPECT_EQ(t[1].text, " left");
        EXPECT_EQ(t[1].font, Font::custom("SFUIDisplay-Regular", 14));
        // Centred on the bar: the joined line's middle is the container's middle.
        EXPECT_NEAR(t[0].origin.x + (t[0].width + t[1].width) / 2, 150, 0.005);
        EXPECT_NEAR(t[0].origin.y, 20 - 17.5 / 2 + 14, 0.005);
        jusk_test::expectMatchesFile(l.dump(), std::string("tests/widgets/expected/") + c.name + ".txt");
    }
    // No date: the value never changes with the moment shown.
    LineView plain = line(0.5);
    jusk_test::FixedTextMeasurer m;
    EnvironmentValues later;
    later.date = kNow.dateByAddingTimeInterval(3600);
    EXPECT_EQ(layout(plain, {300, 40}, later, m).dump(), draw(plain).dump());
}
