// Colour spaces of colour sets, converted to sRGB.
#include "platform/ui/ColorSpaces.h"

#include <gtest/gtest.h>

using namespace ui;

// Reference points: published Display P3 coordinates of sRGB colours, the sRGB curve's values.
TEST(ColorSpaces, ConversionsToSRGB) {
  struct Case {
    const char* what;
    RGBA converted;
    RGBA expected;
    double tolerance;
  } cases[] = {
      {"sRGB red in P3", srgbFromDisplayP3({0.91749, 0.20029, 0.13856, 1}), {1, 0, 0, 1}, 5e-4},
      {"sRGB orange in P3", srgbFromDisplayP3({0.94965, 0.6629, 0.23297, 0.4}), {1, 165 / 255.0, 0, 0.4}, 5e-4},
      {"P3 white", srgbFromDisplayP3({1, 1, 1, 1}), {1, 1, 1, 1}, 1e-9},
      // P3's own red is redder than sRGB can show: in linear light the first column of the
      // published P3-to-sRGB matrix, beyond 1 in red and below 0 in green and blue.
      {"P3 red", srgbFromDisplayP3({1, 0, 0, 1}), srgbFromLinearSRGB({1.2249401, -0.0420569, -0.0196376, 1}), 1e-5},
      {"linear mid grey", srgbFromLinearSRGB({0.214041, 0.214041, 0.214041, 1}), {0.5, 0.5, 0.5, 1}, 1e-5},
      {"the curve's knee", srgbFromLinearSRGB({0.0031308, 0, 1, 1}), {0.04045, 0, 1, 1}, 1e-5},
      {"negative, mirrored", srgbFromLinearSRGB({-0.214041, 2, 0, 1}), {-0.5, 1.353, 0, 1}, 1e-3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(c.converted.red, c.expected.red, c.tolerance);
    EXPECT_NEAR(c.converted.green, c.expected.green, c.tolerance);
    EXPECT_NEAR(c.converted.blue, c.expected.blue, c.tolerance);
    EXPECT_NEAR(c.converted.alpha, c.expected.alpha, 1e-12);
  }
  EXPECT_NEAR(srgbFromGrayGamma22(0), 0, 1e-12);
  EXPECT_NEAR(srgbFromGrayGamma22(1), 1, 1e-12);
  EXPECT_NEAR(srgbFromGrayGamma22(0.2), 0.1863, 1e-4);  // darker than the same number in sRGB
  EXPECT_NEAR(srgbFromGrayGamma22(-0.5), -srgbFromGrayGamma22(0.5), 1e-12);
}
