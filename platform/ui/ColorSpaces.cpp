#include "platform/ui/ColorSpaces.h"

#include <array>
#include <cmath>

namespace ui {

namespace {

// The sRGB transfer curve, mirrored for negative (extended) values.
double srgbEncode(double linear) {
  const double a = std::abs(linear);
  const double v = a <= 0.0031308 ? 12.92 * a : 1.055 * std::pow(a, 1 / 2.4) - 0.055;
  return std::copysign(v, linear);
}

double srgbDecode(double encoded) {
  const double a = std::abs(encoded);
  const double v = a <= 0.04045 ? a / 12.92 : std::pow((a + 0.055) / 1.055, 2.4);
  return std::copysign(v, encoded);
}

using Matrix = std::array<std::array<double, 3>, 3>;

Matrix multiply(const Matrix& a, const Matrix& b) {
  Matrix m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) m[i][j] += a[i][k] * b[k][j];
  return m;
}

Matrix inverse(const Matrix& m) {
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  Matrix r{};
  r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
  r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
  r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
  r[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
  r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
  r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
  r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
  r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
  r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
  return r;
}

// Linear RGB to CIE XYZ for primaries at chromaticities (x, y) and the D65 white point.
Matrix rgbToXYZ(const double (&primaries)[3][2]) {
  constexpr double wx = 0.3127, wy = 0.3290;
  Matrix p{};
  for (int c = 0; c < 3; ++c) {
    const double x = primaries[c][0], y = primaries[c][1];
    p[0][c] = x / y;
    p[1][c] = 1;
    p[2][c] = (1 - x - y) / y;
  }
  // Scale each primary so that the three together make the white point.
  const double white[3] = {wx / wy, 1, (1 - wx - wy) / wy};
  const Matrix inv = inverse(p);
  for (int c = 0; c < 3; ++c) {
    const double s = inv[c][0] * white[0] + inv[c][1] * white[1] + inv[c][2] * white[2];
    for (int r = 0; r < 3; ++r) p[r][c] *= s;
  }
  return p;
}

// Linear Display P3 to linear sRGB: both D65, so through XYZ without adaptation.
const Matrix& displayP3ToSRGB() {
  static const Matrix m = [] {
    constexpr double srgb[3][2] = {{0.640, 0.330}, {0.300, 0.600}, {0.150, 0.060}};
    constexpr double p3[3][2] = {{0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}};
    return multiply(inverse(rgbToXYZ(srgb)), rgbToXYZ(p3));
  }();
  return m;
}

}  // namespace

RGBA srgbFromDisplayP3(const RGBA& p3) {
  // Display P3 uses the sRGB transfer curve over its own, wider primaries.
  const double linear[3] = {srgbDecode(p3.red), srgbDecode(p3.green), srgbDecode(p3.blue)};
  const Matrix& m = displayP3ToSRGB();
  double out[3];
  for (int r = 0; r < 3; ++r) out[r] = srgbEncode(m[r][0] * linear[0] + m[r][1] * linear[1] + m[r][2] * linear[2]);
  return {out[0], out[1], out[2], p3.alpha};
}

RGBA srgbFromLinearSRGB(const RGBA& linear) {
  return {srgbEncode(linear.red), srgbEncode(linear.green), srgbEncode(linear.blue), linear.alpha};
}

double srgbFromGrayGamma22(double white) {
  return srgbEncode(std::copysign(std::pow(std::abs(white), 2.2), white));
}

}  // namespace ui
