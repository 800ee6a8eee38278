// The centre views of the rings, laid out with a font-free measurer (a character is half the
// font size wide, a line 1.25 x the size high, the baseline one size below the line's top).
#include "widgets/BigFastingView.h"
#include "widgets/BigNutrientView.h"
#include "widgets/JuskCircle.h"
#include "widgets/MediumNutrientView.h"
#include "widgets/SmallNutrientView.h"

#include "platform/ui/Layout.h"

#include <gtest/gtest.h>

#include "tests/platform/ui/FixedTextMeasurer.h"
#include "tests/support/ExpectedFile.h"

using namespace ui;

namespace {

// The moment the drawings show: timers are drawn as they read then.
const foundation::NSDate kNow(800000000);

DisplayList draw(const View& v, CGSize canvas, ColorScheme scheme = ColorScheme::light) {
    jusk_test::FixedTextMeasurer m;
    EnvironmentValues env;
    env.colorScheme = scheme;
    env.date = kNow;
    return layout(v, canvas, env, m);
}

std::vector<DrawTextCommand> texts(const DisplayList& l) {
    std::vector<DrawTextCommand> out;
    for (const auto& c : l.commands)
        if (auto t = std::get_if<DrawTextCommand>(&c)) out.push_back(*t);
    return out;
}

const DrawTextCommand* find(const std::vector<DrawTextCommand>& all, const std::string& text) {
    for (const auto& t : all)
        if (t.text == text) return &t;
    return nullptr;
}

void expectDump(const DisplayList& l, const std::string& name) {
    jusk_test::expectMatchesFile(l.dump(), "tests/widgets/expected/" + name + ".txt");
}

Circle plainRing() {
    Circle c;
    c.segments = {{0, 0, 0.4}};
    c.backCircleColor = Color("WaterEmptyLine");
    c.segmentCircleColor = Color("Water");
    return c;
}

}  // namespace

TEST(SmallNutrientView, HundredPointRing) {
    DisplayList l = draw(JuskCircle{plainRing(), CircleSize::small("1450", "kcal")}, {100, 100});
    auto t = texts(l);
    auto title = find(t, "1450"), subtitle = find(t, "kcal");
    ASSERT_TRUE(title && subtitle);
    EXPECT_EQ(title->font, Font::custom("SFUIDisplay-Heavy", 16));
    EXPECT_EQ(subtitle->font, Font::custom("SFUIDisplay-Regular", 10));
    // The reader is 98 high (2 points of bottom padding): the title is centred in 98, not 100.
    const double h = 98;
    EXPECT_NEAR(title->origin.y, (h - 16 * 1.25) / 2 + 16, 0.005);
    EXPECT_NEAR(title->origin.x, (100 - 4 * 8) / 2.0, 0.005);
    // The subtitle's frame is h - h/13 = 90.46 high and its own bottom padding h/13 = 7.54.
    EXPECT_NEAR(subtitle->origin.y, 90.46 - 7.54 - 12.5 + 10, 0.01);
    expectDump(l, "small-nutrient-100");
}

TEST(MediumNutrientView, NinetyPointRing) {
    DisplayList l = draw(JuskCircle{plainRing(), CircleSize::medium("Carbs", "18 g", "of 25 g")}, {90, 90});
    auto t = texts(l);
    auto title = find(t, "Carbs"), value = find(t, "18 g"), sub = find(t, "of 25 g");
    ASSERT_TRUE(title && value && sub);
    // The value line (20 high) sits in the middle, between two frames 90 / 9 = 10 high.
    double valueTop = value->origin.y - 16;
    EXPECT_NEAR(valueTop, (90 - 20) / 2.0, 0.005);
    double titleFrameTop = valueTop - 10, subFrameTop = valueTop + 20;
    // An 11-point line (13.75 high) centred in a frame of 10.
    EXPECT_NEAR(title->origin.y, titleFrameTop + (10 - 13.75) / 2 + 11, 0.005);
    EXPECT_NEAR(sub->origin.y, subFrameTop + (10 - 13.75) / 2 + 11, 0.005);
    EXPECT_EQ(value->font, Font::custom("SFProDisplay-Bold", 16));
    expectDump(l, "medium-nutrient-90");
}

TEST(BigNutrientView, HundredFiftyPointRing) {
    struct Case { const char* name; long long percents; const char* description; std::vector<std::string> lines; };
    const Case cases[] = {
        {"big-nutrient-150", 25, " of energy", {"Carbs", "18 g", " eaten", "7 g", " left", "25% of energy"}},
        {"big-nutrient-150-no-percent", 25, "", {"Carbs", "18 g", " eaten", "7 g", " left"}},
        {"big-nutrient-150-zero-percent", 0, " of energy", {"Carbs", "18 g", " eaten", "7 g", " left", "0% of energy"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayList l = draw(JuskCircle{plainRing(), CircleSize::big("Carbs", "18 g", "7 g", "eaten", "left",
                                                                      c.percents, c.description)},
                             {150, 150});
        auto t = texts(l);
        std::vector<std::string> shown;
        for (const auto& x : t) shown.push_back(x.text);
        EXPECT_EQ(shown, c.lines);
        ASSERT_GE(t.size(), 5u);
        // Title in h x 0.16 = 24, lines in h x 0.1 = 15; the block starts 30 below the top.
        EXPECT_EQ(t[0].font, Font::custom("SFUIDisplay-Regular", 24));
        EXPECT_NEAR(t[0].origin.y - 24, 30, 0.005);
        EXPECT_EQ(t[1].font, Font::custom("SFProDisplay-Bold", 15));
        EXPECT_EQ(t[2].font, Font::custom("SFUIDisplay-Regular", 15));
        // Spacing 3 under the title, then lines 18.75 high one under the other.
        EXPECT_NEAR(t[1].origin.y, 30 + 30 + 3 + 15, 0.005);
        EXPECT_NEAR(t[3].origin.y, t[1].origin.y + 18.75, 0.005);
        // The value and its description share one centred line.
        EXPECT_NEAR(t[2].origin.x, t[1].origin.x + t[1].width, 0.005);
        EXPECT_NEAR(t[1].origin.x + (t[1].width + t[2].width) / 2, 75, 0.005);
        expectDump(l, c.name);
    }
}

TEST(BigFastingView, LinesByState) {
    const auto future = kNow.dateByAddingTimeInterval(3600 + 125);
    struct Case {
        const char* name;
        FastingCircleState state;
        std::optional<std::string> description;
        std::optional<std::string> remaining;
        std::optional<foundation::NSDate> timer;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"big-fasting-none", FastingCircleState::none, "16h goal", "Since last fast", std::nullopt,
         {"Fasting", "00:00:00", "Since last fast"}},
        {"big-fasting-fasting", FastingCircleState::fasting, "16h goal", "Remaining", future,
         {"Fasting", "16h goal", "1:02:05", "Remaining"}},
        {"big-fasting-feeding", FastingCircleState::feeding, "8h window", "Remaining", future,
         {"Fasting", "8h window", "1:02:05", "Remaining"}},
        {"big-fasting-fasting-no-description", FastingCircleState::fasting, std::nullopt, "Remaining", future,
         {"Fasting", "", "1:02:05", "Remaining"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayList l = draw(BigFastingView{"Fasting", c.description, c.remaining, c.timer, c.state}, {150, 150});
        auto t = texts(l);
        std::vector<std::string> shown;
        for (const auto& x : t) shown.push_back(x.text);
        // An empty text draws no run; its line still takes its place.
        std::vector<std::string> expected;
        for (const auto& s : c.lines)
            if (!s.empty()) expected.push_back(s);
        EXPECT_EQ(shown, expected);
        auto timer = find(t, c.timer ? "1:02:05" : "00:00:00");
        ASSERT_TRUE(timer);
        EXPECT_EQ(timer->font, Font::custom("SFProDisplay-Bold", 15));
        // The timer is the second line under the title when a description line is shown.
        double firstLineBaseline = 30 + 30 + 3 + 15;
        size_t timerLine = c.state == FastingCircleState::none ? 0 : 1;
        EXPECT_NEAR(timer->origin.y, firstLineBaseline + 18.75 * timerLine, 0.005);
        expectDump(l, c.name);
    }
}
