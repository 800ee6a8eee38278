/*
 * Checks the JuskColors accessors in four groups. Named colours, including aliases kept under
 * another catalogue name, must equal what UIColor::colorNamed returns for that name. With the main
 * bundle pointed at an empty folder they are absent. Fixed colours must carry exact components and
 * full alpha. colorFromHexString is checked on malformed, prefixed, too long and partly numeric
 * text. Equality on doubles is exact throughout, so each expected value has to be computed the way
 * the accessor computes it.
 */
#include "store/UIColor+JuskColors.h"

#include "platform/foundation/NSBundle.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/TempDir.h"
#include "tests/support/ScopedEnvironment.h"

using namespace JuskColors;
using ui::UIColor;

TEST(JuskColors, NamedColoursComeFromTheCatalogue) {
    // Each case pairs an accessor with the catalogue name its colour must carry; std::function
    // lets the differently named accessors share one array.
    struct Case { std::function<std::optional<UIColor>()> op; const char* name; };
    const Case cases[] = {
        {juskSubtextColor, "Subtext"}, {juskClearColor, "Clear"}, {juskGreenColor, "Green"},
        {juskActiveColor, "Activity"}, {juskLightBgColor, "LightBg"}, {juskLightTextColor, "LightText"},
        {juskMainColor, "Main"}, {juskMainDisabledColor, "MainDisabled"},
        {juskMainHighlightedColor, "MainHighlighted"}, {juskMediumToneColor, "MediumTone"},
        {juskTextLightColor, "TextLight"}, {juskMediumToneOnlyLightColor, "MediumToneOnlyLight"},
        {juskRedColor, "RedUniversal"}, {juskRedDisabledColor, "RedDisabled"},
        {juskRedHighlightedColor, "RedHighlighted"}, {juskTextColor, "Text"},
        {juskTextInvertedColor, "TextInverted"}, {juskWaterColor, "Water"}, {juskYellowColor, "Yellow"},
        {juskMealPlansMainColor, "PlansMain"}, {juskButtonMain, "ButtonMain"},
        // Aliases that the app keeps under older names.
        {juskBlackColor, "Subtext"}, {juskLightGrayColor, "LightText"}, {juskBlueColor, "Main"},
        {juskCaloriesProgress, "Text"},
        {juskLightWaterColor, "WaterEmptyLine"}, {juskCaloriesWidget, "CaloriesWidget"},
        {juskCarbsWidget, "CarbsWidget"}, {juskProteinWidget, "ProteinWidget"}, {juskFatWidget, "FatWidget"},
        {juskFasting, "Fasting"}, {juskWidgetBackground, "WidgetBackground"}, {juskWidgetLayer1, "WidgetLayer1"},
        {juskWidgetLayer2, "WidgetLayer2"}, {juskWidgetLayer3, "WidgetLayer3"}, {juskWidgetBorder, "WidgetBorder"},
        {juskWaterForeground, "WaterForeground"}, {juskWaterBackground, "WaterBackground"},
        {caloriesUnexpectedColor, "CaloriesUndefined"},
    };
    for (const auto& c : cases) {
        auto color = c.op();
        ASSERT_TRUE(color.has_value()) << c.name;
        EXPECT_EQ(color->name(), c.name);
        // Comparing with a direct catalogue lookup shows the accessor returns the catalogue's
        // colour itself, not only a colour that carries the right name.
        EXPECT_EQ(*color, *UIColor::colorNamed(c.name)) << c.name;
    }
    // Clear is the one named colour whose alpha is pinned: fully transparent.
    EXPECT_EQ(juskClearColor()->alpha(), 0.0);
}

TEST(JuskColors, MissingCatalogueGivesNothing) {
    testsupport::TempDir empty;
    {
        // The scoped environment restores the main-bundle path when this block closes, which is
        // why the check after it finds the catalogue again.
        testsupport::ScopedEnvironment environment;
        foundation::NSBundle::setMainBundlePath(empty.path());
        EXPECT_FALSE(juskTextColor().has_value());
        EXPECT_FALSE(juskCaloriesWidget().has_value());
    }
    EXPECT_TRUE(juskTextColor().has_value());
}

TEST(JuskColors, FixedColours) {
    // The expected value is a float quotient widened to double, which is how these colours must be
    // built for exact equality to hold; the last assertion of this test shows the double quotient
    // differs.
    auto byte = [](int v) { return static_cast<double>(static_cast<float>(v) / 255.0f); };
    struct Case { const char* name; UIColor color; double r, g, b; };
    const Case cases[] = {
        {"switch", juskSwitchBackground(), 0.76, 0.84, 0.89},
        {"gray", juskGrayColor(), byte(102), byte(102), byte(102)},
        {"light blue", juskLightBlueColor(), byte(204), byte(233), byte(248)},
        {"dark yellow", juskDarkYellowColor(), byte(128), byte(98), byte(42)},
        {"dark green", juskDarkGreenColor(), byte(50), byte(106), byte(88)},
        {"dark blue", juskDarkBlueColor(), byte(36), byte(86), byte(112)},
        {"background", juskBackgroundColor(), byte(246), byte(251), byte(253)},
        {"tab", juskTabColor(), byte(230), byte(230), byte(230)},
        {"dark water", juskDarkWaterColor(), 0.18, 0.52, 0.58},
        {"orange", juskOrangeColor(), 1.0, 0.77, 0.33},
        {"white", juskWhiteColor(), 1, 1, 1},
    };
    for (const auto& c : cases) {
        // Decimal cases such as 0.76 must equal exactly the double the accessor stores, since
        // EXPECT_EQ does no tolerance.
        EXPECT_EQ(c.color.red(), c.r) << c.name;
        EXPECT_EQ(c.color.green(), c.g) << c.name;
        EXPECT_EQ(c.color.blue(), c.b) << c.name;
        EXPECT_EQ(c.color.alpha(), 1.0) << c.name;
    }
    // Single-precision division: 102/255 in float differs from the double quotient.
    EXPECT_NE(juskGrayColor().red(), 102 / 255.0);
}

TEST(JuskColors, ColorFromHexString) {
    struct Case { const char* text; int r, g, b; };
    // Unparsable text gives black. One leading "#" is dropped, and a leading 0x is accepted as
    // well. "12" is a value of 0x12, so only blue is set. Digits are read until the first
    // non-digit. Eight digits keep only their low 24 bits. A value too large for 32 bits becomes
    // the largest one, so all three channels are 255.
    const Case cases[] = {
        {"FF8000", 255, 128, 0},    {"#FF8000", 255, 128, 0}, {"ff8000", 255, 128, 0},
        {"", 0, 0, 0},              {"#", 0, 0, 0},           {"zzz", 0, 0, 0},
        {"##FF8000", 0, 0, 0},      // only one "#" is dropped
        {"80FF8000", 255, 128, 0},  // eight digits: the low 24 bits
        {"12", 0, 0, 0x12},         {"0x00FF00", 0, 255, 0},
        {"1A2B3Cxyz", 0x1A, 0x2B, 0x3C},  // scanning stops at the first non-digit
        {"FFFFFFFFFF", 255, 255, 255},    // too long for 32 bits: the largest value
    };
    for (const auto& c : cases) {
        UIColor color = colorFromHexString(c.text);
        // Unlike the fixed colours, these channels are double quotients: "FF8000" gives red
        // 255/255 = 1.0, green 128/255 and blue 0.
        EXPECT_EQ(color.red(), c.r / 255.0) << c.text;
        EXPECT_EQ(color.green(), c.g / 255.0) << c.text;
        EXPECT_EQ(color.blue(), c.b / 255.0) << c.text;
        EXPECT_EQ(color.alpha(), 1.0) << c.text;
    }
}
