// The asset catalogue drawn: PNG images from the file made for the drawing's pixels per point
// (pixel for pixel when it matches), template PNGs in their tint, and colour sets of each
// component form, colour space and system reference, in light and dark appearance.
#include <cstring>
#include <optional>
#include <string>

#include <cairo.h>
#include <gtest/gtest.h>

#include "platform/render/Renderer.h"

using namespace ui;

namespace {

const std::string kBundle = JUSK_SOURCE_DIR "/tests/platform/ui/fixtures/bundle";
const std::string kCatalog = kBundle + "/Assets.xcassets/Editor";

uint32_t word(const unsigned char* data, int stride, int x, int y) {
  uint32_t v;
  std::memcpy(&v, data + y * stride + x * 4, 4);
  return v;
}

// Straight-alpha colour of a premultiplied ARGB32 word.
RGBA straight(uint32_t v) {
  const double a = ((v >> 24) & 0xFF) / 255.0;
  if (a == 0) return {0, 0, 0, 0};
  return {((v >> 16) & 0xFF) / 255.0 / a, ((v >> 8) & 0xFF) / 255.0 / a, (v & 0xFF) / 255.0 / a, a};
}

RGBA pixel(const render::Bitmap& b, int x, int y) { return straight(word(b.data.data(), b.stride, x, y)); }

void expectPixel(const RGBA& got, const RGBA& want, double tolerance = 0.01) {
  EXPECT_NEAR(got.alpha, want.alpha, tolerance);
  if (want.alpha == 0) return;
  EXPECT_NEAR(got.red, want.red, tolerance);
  EXPECT_NEAR(got.green, want.green, tolerance);
  EXPECT_NEAR(got.blue, want.blue, tolerance);
}

// A PNG file as cairo reads it, premultiplied like a drawing.
struct Picture {
  cairo_surface_t* surface;
  explicit Picture(const std::string& file) : surface(cairo_image_surface_create_from_png(file.c_str())) {}
  ~Picture() { cairo_surface_destroy(surface); }
  int width() const { return cairo_image_surface_get_width(surface); }
  int height() const { return cairo_image_surface_get_height(surface); }
  uint32_t at(int x, int y) const {
    return word(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface), x, y);
  }
};

}  // namespace

TEST(AssetDrawing, PNGImageDrawnPixelForPixelFromTheFileForTheScale) {
  // A 4 x 2 point image one point in from the corner of a 6 x 4 canvas.
  const DisplayList list = render::layout(Image("swatch", kBundle), {6, 4}, {});
  struct Case {
    int scale;
    const char* file;
  } cases[] = {{1, "swatch.png"}, {2, "swatch@2x.png"}, {3, "swatch@3x.png"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Picture source(kCatalog + "/swatch.imageset/" + c.file);
    ASSERT_EQ(cairo_surface_status(source.surface), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(source.width(), 4 * c.scale);
    const render::Bitmap drawn = render::rasterize(list, c.scale);
    ASSERT_EQ(drawn.width, 6 * c.scale);
    int mismatches = 0;
    for (int y = 0; y < drawn.height; ++y) {
      for (int x = 0; x < drawn.width; ++x) {
        const int sx = x - c.scale, sy = y - c.scale;
        const bool inside = sx >= 0 && sy >= 0 && sx < source.width() && sy < source.height();
        const uint32_t want = inside ? source.at(sx, sy) : 0;
        if (word(drawn.data.data(), drawn.stride, x, y) != want && ++mismatches <= 3) {
          ADD_FAILURE() << "pixel " << x << "," << y;
        }
      }
    }
    EXPECT_EQ(mismatches, 0);
  }

  // No 4x file: the 3x one, enlarged; the others' colours appear nowhere.
  const render::Bitmap large = render::rasterize(list, 4);
  int blue = 0;
  for (int y = 0; y < large.height; ++y) {
    for (int x = 0; x < large.width; ++x) {
      const RGBA p = pixel(large, x, y);
      if (p.alpha < 0.5) continue;
      EXPECT_LT(p.red, 0.6) << x << "," << y;    // the 1x file is red
      EXPECT_LT(p.green, 0.6) << x << "," << y;  // the 2x file is green
      if (p.blue > 0.9) ++blue;
    }
  }
  EXPECT_GT(blue, 40);
}

TEST(AssetDrawing, TemplatePNGTakesItsShapeFromTheFileForTheScale) {
  // The 1x file is an opaque square; the 3x file is opaque only in its left three points.
  EnvironmentValues env;
  env.colorScheme = ColorScheme::dark;
  const DisplayList list = render::layout(Image("sparse", kBundle).foregroundColor(Color(0, 1, 0)), {5, 5}, env);
  const RGBA tint{0, 1, 0, 1}, clear{0, 0, 0, 0};
  struct Case {
    int scale;
    double x;  // in points
    RGBA expected;
  } cases[] = {
      {1, 0.5, tint}, {1, 4.5, tint},   // the 1x square, whole
      {3, 0.5, tint}, {3, 2.8, tint}, {3, 3.2, clear}, {3, 4.5, clear},
      {2, 0.5, tint}, {2, 2.5, tint}, {2, 4.5, clear},  // no 2x file: the 3x one, not the 1x
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.scale) + "x at " + std::to_string(c.x));
    const render::Bitmap drawn = render::rasterize(list, c.scale);
    expectPixel(pixel(drawn, static_cast<int>(c.x * c.scale), 2 * c.scale), c.expected);
  }
}

TEST(AssetDrawing, ColourSetsDrawnLightAndDark) {
  const std::optional<RGBA> missing;
  struct Case {
    const char* name;
    std::optional<RGBA> light;
    std::optional<RGBA> dark;
  } cases[] = {
      {"Integers", RGBA{1 / 255.0, 123 / 255.0, 199 / 255.0, 1}, RGBA{0, 1, 31 / 255.0, 0.5}},
      {"Numbers", RGBA{0.25, 128 / 255.0, 1, 1}, RGBA{1, 16 / 255.0, 1 / 255.0, 0.25}},
      {"WideGamut", RGBA{1, 0, 0, 1}, RGBA{0.5, 0.5, 0.5, 1}},
      {"Extended", RGBA{1, 0, 0.5, 1}, RGBA{0.5, 1, 0, 1}},
      {"Greys", RGBA{0.504, 0.504, 0.504, 0.5}, RGBA{1, 1, 1, 1}},
      {"Background", RGBA{1, 1, 1, 1}, RGBA{0.1, 0.2, 0.3, 1}},
      {"SystemOnly", RGBA{1, 59 / 255.0, 48 / 255.0, 1}, RGBA{1, 69 / 255.0, 58 / 255.0, 1}},
      {"DarkSystem", RGBA{0.9, 0.9, 0.9, 1}, RGBA{235 / 255.0, 235 / 255.0, 245 / 255.0, 0.6}},
      {"UnknownSystem", missing, RGBA{0, 0, 1, 1}},
  };
  std::vector<View> swatches;
  for (const auto& c : cases) swatches.push_back(View(Color(c.name, kBundle)).frame(10, 10));
  const CGSize canvas{10.0 * std::size(cases), 10};
  for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
    EnvironmentValues env;
    env.colorScheme = scheme;
    const render::Bitmap drawn = render::rasterize(render::layout(HStack(VerticalAlignment::top, 0, swatches), canvas, env), 2);
    for (size_t i = 0; i < std::size(cases); ++i) {
      const auto& c = cases[i];
      SCOPED_TRACE(std::string(c.name) + (scheme == ColorScheme::dark ? " dark" : " light"));
      const auto& want = scheme == ColorScheme::dark ? c.dark : c.light;
      // A colour that is missing in this appearance leaves its swatch clear.
      expectPixel(pixel(drawn, static_cast<int>(i) * 20 + 10, 10), want.value_or(RGBA{0, 0, 0, 0}));
    }
  }
}
