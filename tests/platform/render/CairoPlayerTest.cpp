// Drawing display lists: PNG size and pixels (the rounded widget clip, fills, tinted template
// images, text ink), SVG output, and a missing image file drawn as nothing.
#include "platform/render/CairoPlayer.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <cairo.h>
#include <gtest/gtest.h>

#include "platform/foundation/NSLog.h"
#include "platform/render/Renderer.h"
#include "tests/support/ExpectedFile.h"

using namespace ui;

namespace {

const std::string kBundle = JUSK_SOURCE_DIR "/tests/platform/ui/fixtures/bundle";

struct Png {
  int width = 0, height = 0;
  std::vector<unsigned char> bytes;
  cairo_surface_t* surface = nullptr;
  explicit Png(std::vector<unsigned char> data) : bytes(std::move(data)) {
    surface = cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* out, unsigned int length) {
          auto* self = static_cast<Png*>(closure);
          if (self->read + length > self->bytes.size()) return CAIRO_STATUS_READ_ERROR;
          std::copy_n(self->bytes.begin() + static_cast<long>(self->read), length, out);
          self->read += length;
          return CAIRO_STATUS_SUCCESS;
        },
        this);
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
      width = cairo_image_surface_get_width(surface);
      height = cairo_image_surface_get_height(surface);
    }
  }
  ~Png() { cairo_surface_destroy(surface); }
  // Straight-alpha colour of a pixel.
  RGBA pixel(int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    uint32_t v;
    std::memcpy(&v, data + y * stride + x * 4, 4);
    double a = ((v >> 24) & 0xFF) / 255.0;
    if (a == 0) return {0, 0, 0, 0};
    return {((v >> 16) & 0xFF) / 255.0 / a, ((v >> 8) & 0xFF) / 255.0 / a, (v & 0xFF) / 255.0 / a, a};
  }
  size_t read = 0;
};

void expectPixel(const RGBA& got, const RGBA& want) {
  EXPECT_NEAR(got.red, want.red, 0.02);
  EXPECT_NEAR(got.green, want.green, 0.02);
  EXPECT_NEAR(got.blue, want.blue, 0.02);
  EXPECT_NEAR(got.alpha, want.alpha, 0.02);
}

}  // namespace

TEST(CairoPlayer, WidgetPNGHasTheFamilySizeAndRoundedCorners) {
  EnvironmentValues env;
  auto list = render::layoutWidget(View(Color(0, 0, 1)), WidgetFamily::systemMedium, env);
  Png png(render::encodePNG(list, 3));
  ASSERT_EQ(png.width, 364 * 3);
  ASSERT_EQ(png.height, 170 * 3);
  expectPixel(png.pixel(1, 1), {0, 0, 0, 0});                // outside the radius-22 corner
  expectPixel(png.pixel(png.width - 2, png.height - 2), {0, 0, 0, 0});
  expectPixel(png.pixel(66, 66), {0, 0, 1, 1});              // inside it
  expectPixel(png.pixel(png.width / 2, 0), {0, 0, 1, 1});    // the straight edge is not clipped
}

TEST(CairoPlayer, CanvasSizesThatAreNotNumbersGiveTheSmallestPicture) {
  DisplayList list;
  list.size = {std::nan(""), -5};
  Png png(render::encodePNG(list, 3));
  EXPECT_EQ(png.width, 1);
  EXPECT_EQ(png.height, 1);
}

TEST(CairoPlayer, StrokesFillsAndTintedTemplateImages) {
  EnvironmentValues env;
  auto view = ZStack({
      Shape([](CGRect r) {
        Path p;
        p.move({0, r.size.height / 2});
        p.addLine({r.size.width, r.size.height / 2});
        return p;
      }).stroke(Color(0, 1, 0), StrokeStyle{10, LineCap::round}),
      Image("icon", kBundle).renderingMode(Image::TemplateRenderingMode::template_).foregroundColor(Color(1, 0, 0)),
  });
  auto list = render::layout(view.frame(100, 40), {100, 40}, env);
  Png png(render::encodePNG(list, 2));
  ASSERT_EQ(png.width, 200);
  expectPixel(png.pixel(100, 40), {1, 0, 0, 1});  // the icon's square, in the tint
  expectPixel(png.pixel(10, 40), {0, 1, 0, 1});   // the line
  expectPixel(png.pixel(10, 5), {0, 0, 0, 0});    // above the line
  expectPixel(png.pixel(199, 40), {0, 1, 0, 1});  // the round cap reaches past the end
}

TEST(CairoPlayer, TextLeavesInkInItsBox) {
  EnvironmentValues env;
  env.colorScheme = ColorScheme::dark;
  auto list = render::layout(Text("88:88").font(Font::custom("SFProDisplay-Bold", 20)), {80, 30}, env);
  Png png(render::encodePNG(list, 3));
  int inked = 0;
  for (int y = 0; y < png.height; ++y)
    for (int x = 0; x < png.width; ++x)
      if (png.pixel(x, y).alpha > 0.5) {
        ++inked;
        EXPECT_GT(png.pixel(x, y).red, 0.9);  // the dark appearance's primary colour is white
      }
  EXPECT_GT(inked, 500);
}

TEST(CairoPlayer, SVGAndMissingImageFiles) {
  const auto dir = std::filesystem::temp_directory_path() / "jusk-render-test";
  std::filesystem::create_directories(dir);
  DisplayList list;
  list.size = {50, 20};
  Path p;
  p.addRect({{0, 0}, {50, 20}});
  list.commands.push_back(FillPathCommand{p, {1, 0, 0, 1}});
  list.commands.push_back(DrawImageCommand{{{0, 0}, {10, 10}}, "gone", (dir / "missing.svg").string(), std::nullopt});
  list.commands.push_back(DrawTextCommand{{2, 15}, "Hi", Font::custom("SFUIDisplay-Regular", 12), {0, 0, 0, 1}, 12});
  const auto svg = dir / "out.svg";
  foundation::LogCapture log;
  ASSERT_TRUE(render::writeSVG(list, svg.string()));
  std::ifstream in(svg);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("<svg"), std::string::npos);
  EXPECT_NE(text.find("width=\"50"), std::string::npos);
  // Drawing again logs nothing new: the missing file is reported once.
  ASSERT_TRUE(render::writePNG(list, 1, (dir / "out.png").string()));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("missing.svg"), std::string::npos);
  Png png(render::encodePNG(list, 1));
  expectPixel(png.pixel(5, 5), {1, 0, 0, 1});  // the fill under the missing image is untouched
  std::filesystem::remove_all(dir);
}
