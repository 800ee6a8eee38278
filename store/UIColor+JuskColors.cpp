/*
 * Maps each palette entry to one of three sources: an asset-catalogue lookup through named, fixed
 * red, green and blue components, or, for colorFromHexString, a colour built from a parsed number.
 * Lookups answer whatever UIColor::colorNamed answers for the name, so a missing asset reaches the
 * caller as an empty optional. Several entries share one asset name, so renaming an asset changes
 * every entry that names it. Fixed colours given as 0 to 255 components go through bytes, and the
 * others take fractions directly.
 */
#include "store/UIColor+JuskColors.h"

#include "platform/foundation/TextEncoding.h"

#include <cctype>
#include <cstdint>
#include <limits>

namespace JuskColors {

namespace {

std::optional<UIColor> named(const char* name) { return UIColor::colorNamed(name); }

// Eight-bit components are divided in single precision, as the app always has.
UIColor bytes(int red, int green, int blue) {
    // Each component is v / 255 in float and only then widened, so the double carries
    // single-precision rounding: 51 gives 0.2f, about 0.2000000030 rather than 0.2. Values outside
    // 0 to 255 are passed on unclamped.
    auto c = [](int v) { return static_cast<double>(static_cast<float>(v) / 255.0f); };
    return UIColor::colorWithRed(c(red), c(green), c(blue), 1.0);
}

// Scans an unsigned 32-bit hexadecimal number at the start of `s` the way the platform's
// scanner does: leading white space skipped, an optional "0x", and on overflow the largest value.
uint32_t scanHexInt(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    // The prefix is skipped only when a hex digit follows it, so "0x" alone or "0xG" is read as
    // the single digit 0 and answers 0.
    if (i + 2 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') &&
        foundation::hexDigitValue(s[i + 2]) >= 0) {
        i += 2;
    }
    uint64_t value = 0;
    bool overflow = false;
    // Digits are gathered in 64 bits so that a ninth digit can push the value past the 32-bit
    // maximum without wrapping. On that, value is reset to 0 so later digits cannot overflow 64
    // bits either, while the flag fixes the answer.
    for (; i < s.size() && foundation::hexDigitValue(s[i]) >= 0; ++i) {
        value = value * 16 + static_cast<uint64_t>(foundation::hexDigitValue(s[i]));
        if (value > std::numeric_limits<uint32_t>::max()) {
            overflow = true;
            value = 0;
        }
    }
    // Example: "FFFFFFFFF" (nine digits) overflows and answers 0xFFFFFFFF; "ff00zz" stops at "z"
    // and answers 0xFF00.
    return overflow ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(value);
}

}  // namespace

std::optional<UIColor> juskSubtextColor() { return named("Subtext"); }
std::optional<UIColor> juskClearColor() { return named("Clear"); }
std::optional<UIColor> juskGreenColor() { return named("Green"); }
std::optional<UIColor> juskActiveColor() { return named("Activity"); }
std::optional<UIColor> juskLightBgColor() { return named("LightBg"); }
std::optional<UIColor> juskLightTextColor() { return named("LightText"); }
std::optional<UIColor> juskMainColor() { return named("Main"); }
std::optional<UIColor> juskMainDisabledColor() { return named("MainDisabled"); }
std::optional<UIColor> juskMainHighlightedColor() { return named("MainHighlighted"); }
std::optional<UIColor> juskMediumToneColor() { return named("MediumTone"); }
std::optional<UIColor> juskTextLightColor() { return named("TextLight"); }
std::optional<UIColor> juskMediumToneOnlyLightColor() { return named("MediumToneOnlyLight"); }
std::optional<UIColor> juskRedColor() { return named("RedUniversal"); }
std::optional<UIColor> juskRedDisabledColor() { return named("RedDisabled"); }
std::optional<UIColor> juskRedHighlightedColor() { return named("RedHighlighted"); }
std::optional<UIColor> juskTextColor() { return named("Text"); }
std::optional<UIColor> juskTextInvertedColor() { return named("TextInverted"); }
std::optional<UIColor> juskWaterColor() { return named("Water"); }
std::optional<UIColor> juskYellowColor() { return named("Yellow"); }
std::optional<UIColor> juskMealPlansMainColor() { return named("PlansMain"); }
std::optional<UIColor> juskButtonMain() { return named("ButtonMain"); }
std::optional<UIColor> juskBlackColor() { return named("Subtext"); }
std::optional<UIColor> juskLightGrayColor() { return named("LightText"); }
std::optional<UIColor> juskBlueColor() { return named("Main"); }
std::optional<UIColor> juskLightWaterColor() { return named("WaterEmptyLine"); }
std::optional<UIColor> juskCaloriesWidget() { return named("CaloriesWidget"); }
std::optional<UIColor> juskCarbsWidget() { return named("CarbsWidget"); }
std::optional<UIColor> juskProteinWidget() { return named("ProteinWidget"); }
std::optional<UIColor> juskFatWidget() { return named("FatWidget"); }
std::optional<UIColor> juskCaloriesProgress() { return named("Text"); }
std::optional<UIColor> juskFasting() { return named("Fasting"); }
std::optional<UIColor> juskWidgetBackground() { return named("WidgetBackground"); }
std::optional<UIColor> juskWidgetLayer1() { return named("WidgetLayer1"); }
std::optional<UIColor> juskWidgetLayer2() { return named("WidgetLayer2"); }
std::optional<UIColor> juskWidgetLayer3() { return named("WidgetLayer3"); }
std::optional<UIColor> juskWidgetBorder() { return named("WidgetBorder"); }
std::optional<UIColor> juskWaterForeground() { return named("WaterForeground"); }
std::optional<UIColor> juskWaterBackground() { return named("WaterBackground"); }
std::optional<UIColor> caloriesUnexpectedColor() { return named("CaloriesUndefined"); }

// Given as fractions rather than through bytes, so its components are used at double precision, as
// are those of the two other fractional colours below.
UIColor juskSwitchBackground() { return UIColor::colorWithRed(0.76, 0.84, 0.89, 1.0); }
UIColor juskGrayColor() { return bytes(102, 102, 102); }
UIColor juskLightBlueColor() { return bytes(204, 233, 248); }
UIColor juskDarkYellowColor() { return bytes(128, 98, 42); }
UIColor juskDarkGreenColor() { return bytes(50, 106, 88); }
UIColor juskDarkBlueColor() { return bytes(36, 86, 112); }
UIColor juskBackgroundColor() { return bytes(246, 251, 253); }
UIColor juskTabColor() { return bytes(230, 230, 230); }
UIColor juskDarkWaterColor() { return UIColor::colorWithRed(0.18, 0.52, 0.58, 1.0); }
UIColor juskOrangeColor() { return UIColor::colorWithRed(1.0, 0.77, 0.33, 1.0); }
UIColor juskWhiteColor() { return UIColor::whiteColor(); }

UIColor colorFromHexString(const std::string& hexString) {
    // Only one leading "#" is removed; "##FF0000" then scans nothing and gives black.
    std::string rest = hexString.starts_with("#") ? hexString.substr(1) : hexString;
    uint32_t v = scanHexInt(rest);
    // Example: "#FF8000" scans to 0xFF8000, giving red 255/255 = 1.0, green 128/255 ≈ 0.502 and
    // blue 0. A scan that overflowed answers 0xFFFFFFFF, whose low 24 bits give white.
    return UIColor::colorWithRed(((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, 1.0);
}

}  // namespace JuskColors
