// Colour-space arithmetic: the colour spaces a colour set may be written in, converted to sRGB.
// Pure functions; any thread.
#pragma once

#include "platform/ui/Color.h"

namespace ui {

// Colour-space conversions to sRGB, each component unclamped.
RGBA srgbFromDisplayP3(const RGBA& p3);
RGBA srgbFromLinearSRGB(const RGBA& linear);
double srgbFromGrayGamma22(double white);

}  // namespace ui
