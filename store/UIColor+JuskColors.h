// The host app's palette, as class operations beside the platform colour class: named colours
// of the main bundle's asset catalogue (nothing when the catalogue lacks the name), fixed colours
// and colours from hexadecimal texts. Widget extension only. Stateless; any thread.
#pragma once

#include "platform/ui/UIColor.h"

#include <optional>
#include <string>

namespace JuskColors {

using ui::UIColor;

// Named colours of the asset catalogue.
std::optional<UIColor> juskSubtextColor();
std::optional<UIColor> juskClearColor();
std::optional<UIColor> juskGreenColor();
std::optional<UIColor> juskActiveColor();
std::optional<UIColor> juskLightBgColor();
std::optional<UIColor> juskLightTextColor();
std::optional<UIColor> juskMainColor();
std::optional<UIColor> juskMainDisabledColor();
std::optional<UIColor> juskMainHighlightedColor();
std::optional<UIColor> juskMediumToneColor();
std::optional<UIColor> juskTextLightColor();
std::optional<UIColor> juskMediumToneOnlyLightColor();
std::optional<UIColor> juskRedColor();
std::optional<UIColor> juskRedDisabledColor();
std::optional<UIColor> juskRedHighlightedColor();
std::optional<UIColor> juskTextColor();
std::optional<UIColor> juskTextInvertedColor();
std::optional<UIColor> juskWaterColor();
std::optional<UIColor> juskYellowColor();
std::optional<UIColor> juskMealPlansMainColor();
std::optional<UIColor> juskButtonMain();
std::optional<UIColor> juskBlackColor();      // the subtext colour, not a black
std::optional<UIColor> juskLightGrayColor();  // the light text colour
std::optional<UIColor> juskBlueColor();       // the main colour
std::optional<UIColor> juskLightWaterColor();
std::optional<UIColor> juskCaloriesWidget();
std::optional<UIColor> juskCarbsWidget();
std::optional<UIColor> juskProteinWidget();
std::optional<UIColor> juskFatWidget();
std::optional<UIColor> juskCaloriesProgress();  // the text colour
std::optional<UIColor> juskFasting();
std::optional<UIColor> juskWidgetBackground();
std::optional<UIColor> juskWidgetLayer1();
std::optional<UIColor> juskWidgetLayer2();
std::optional<UIColor> juskWidgetLayer3();
std::optional<UIColor> juskWidgetBorder();
std::optional<UIColor> juskWaterForeground();
std::optional<UIColor> juskWaterBackground();
std::optional<UIColor> caloriesUnexpectedColor();

// Fixed colours, alpha 1.
UIColor juskSwitchBackground();
UIColor juskGrayColor();
UIColor juskLightBlueColor();
UIColor juskDarkYellowColor();
UIColor juskDarkGreenColor();
UIColor juskDarkBlueColor();
UIColor juskBackgroundColor();
UIColor juskTabColor();
UIColor juskDarkWaterColor();
UIColor juskOrangeColor();
UIColor juskWhiteColor();

// "#RRGGBB" or "RRGGBB" (an optional leading "#"); of a longer value only the low 24 bits
// count, and a text with no hexadecimal digits at its start gives black. Alpha 1.
UIColor colorFromHexString(const std::string& hexString);

}  // namespace JuskColors
