// Drawing display lists: PNG size and pixels (the rounded widget clip, fills, tinted template
// images, text ink), PNG files that decode to exactly the drawn pixels, SVG output, and a missing
// image file drawn as nothing.
#include "platform/render/CairoPlayer.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <cairo.h>
#include <gtest/gtest.h>
#include <png.h>

#include "platform/foundation/NSLog.h"
#include "platform/render/Renderer.h"
#include "tests/support/ExpectedFile.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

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
  testsupport::ScopedEnvironment environment;  // logs afresh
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

// Image files are read through the environment's file system: one it refuses is not drawn, and
// the log says which file and why; once the file can be read, it is drawn.
TEST(CairoPlayer, ImageFilesAreReadThroughTheFileSystemDoor) {
  testsupport::TempDir dir;
  DisplayList red;
  red.size = {10, 10};
  Path square;
  square.addRect({{0, 0}, {10, 10}});
  red.commands.push_back(FillPathCommand{square, {1, 0, 0, 1}});
  ASSERT_TRUE(render::writePNG(red, 1, (dir / "red.png").string()));
  std::ofstream(dir / "red.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                                    "<rect width=\"10\" height=\"10\" fill=\"#ff0000\"/></svg>";
  for (const char* name : {"red.png", "red.svg"}) {
    SCOPED_TRACE(name);
    const std::string file = (dir / name).string();
    DisplayList list;
    list.size = {10, 10};
    list.commands.push_back(DrawImageCommand{{{0, 0}, {10, 10}}, "red", file, std::nullopt});
    {
      testsupport::ScopedEnvironment environment;  // logs afresh
      testsupport::FaultyFileSystem::install()->fail(testsupport::FaultyFileSystem::Operation::readFile, file, EACCES);
      foundation::LogCapture log;
      Png png(render::encodePNG(list, 1));
      expectPixel(png.pixel(5, 5), {0, 0, 0, 0});
      ASSERT_EQ(log.lines().size(), 1u);
      EXPECT_NE(log.lines()[0].find(file), std::string::npos) << log.lines()[0];
      EXPECT_NE(log.lines()[0].find(std::strerror(EACCES)), std::string::npos) << log.lines()[0];
    }
    Png png(render::encodePNG(list, 1));
    expectPixel(png.pixel(5, 5), {1, 0, 0, 1});
  }
}

namespace {

// Translucent shapes over each other, a stroke with round caps and a line of text: every alpha
// value from clear to opaque, on a canvas whose width is odd.
DisplayList translucentScene(CGSize size) {
  DisplayList list;
  list.size = size;
  Path square;
  square.addRect({{2, 2}, {size.width * 0.6, size.height * 0.7}});
  list.commands.push_back(FillPathCommand{square, {0.9, 0.2, 0.1, 0.35}});
  Path ring;
  ring.addArc({size.width * 0.6, size.height * 0.5}, size.height * 0.3, Angle::degrees(0), Angle::degrees(300), false);
  list.commands.push_back(StrokePathCommand{ring, {0.1, 0.5, 0.95, 0.8}, StrokeStyle{3, LineCap::round}});
  list.commands.push_back(DrawTextCommand{{3, size.height - 4}, "Ag 0:42", Font::custom("SFUIDisplay-Regular", 9), {0, 0, 0, 0.6}, 9});
  return list;
}

// Shapes that reach well past the rows of their points: a thick mitred zigzag, a tall text, a
// circle drawn as one arc, across a canvas tall enough to be drawn in several bands.
DisplayList reachingScene() {
  DisplayList list;
  list.size = {120, 100};
  Path zigzag;
  zigzag.move({5, 21});
  zigzag.addLine({30, 22});
  zigzag.addLine({55, 21});
  zigzag.addLine({80, 43});
  list.commands.push_back(StrokePathCommand{zigzag, {0.2, 0.3, 0.9, 1}, StrokeStyle{14, LineCap::square, LineJoin::miter, 10}});
  list.commands.push_back(DrawTextCommand{{4, 64}, "\u00c9g", Font::custom("SFProDisplay-Bold", 40), {0.8, 0.1, 0.3, 0.9}, 40});
  Path circle;
  circle.addArc({90, 70}, 25, Angle::degrees(0), Angle::degrees(360), false);
  list.commands.push_back(FillPathCommand{circle, {0.1, 0.7, 0.2, 0.5}});
  return list;
}

struct Decoded {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // straight alpha, 4 bytes a pixel
};

// Decoded by libpng, which checks the signature, every chunk's CRC and the zlib stream.
Decoded decodeWithLibpng(const std::vector<unsigned char>& bytes) {
  Decoded d;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    ADD_FAILURE() << "not a PNG: " << image.message;
    return d;
  }
  image.format = PNG_FORMAT_RGBA;
  d.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, d.rgba.data(), 0, nullptr)) {
    ADD_FAILURE() << "PNG could not be read: " << image.message;
    png_image_free(&image);
    return d;
  }
  d.width = static_cast<int>(image.width);
  d.height = static_cast<int>(image.height);
  return d;
}

}  // namespace

TEST(CairoPlayer, PNGDecodesToExactlyTheDrawnPixels) {
  struct Case {
    const char* name;
    DisplayList list;
    double scale;
  } cases[] = {
      {"translucent, odd width", translucentScene({37, 23}), 1},
      {"translucent at 3x", translucentScene({61, 40}), 3},
      {"widget", render::layoutWidget(ZStack({View(Color(0.2, 0.6, 0.3)), Text("12:34")}), WidgetFamily::systemMedium, {}), 3},
      {"one pixel", translucentScene({0.2, 0.2}), 1},
      {"shapes reaching past their points", reachingScene(), 3},
  };
  std::vector<unsigned char> first;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const render::Bitmap drawn = render::rasterize(c.list, c.scale);
    const auto bytes = render::encodePNG(c.list, c.scale);
    if (first.empty()) first = bytes;
    const Decoded png = decodeWithLibpng(bytes);
    ASSERT_EQ(png.width, drawn.width);
    ASSERT_EQ(png.height, drawn.height);
    int translucent = 0, mismatches = 0;
    for (int y = 0; y < drawn.height; ++y) {
      for (int x = 0; x < drawn.width; ++x) {
        uint32_t v;
        std::memcpy(&v, drawn.data.data() + y * drawn.stride + x * 4, 4);
        const int a = static_cast<int>(v >> 24);
        const int premultiplied[3] = {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
        const unsigned char* p = png.rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(png.width) + static_cast<size_t>(x)) * 4;
        if (a > 0 && a < 255) ++translucent;
        // Lossless: the straight colour times alpha, rounded, is the drawn premultiplied colour.
        bool same = p[3] == a;
        for (int i = 0; i < 3; ++i) {
          same = same && (a == 0 ? p[i] == 0 : (p[i] * a + 127) / 255 == premultiplied[i]);
        }
        if (!same && ++mismatches <= 3) {
          ADD_FAILURE() << "pixel " << x << "," << y << ": drawn a=" << a << " " << premultiplied[0] << " "
                        << premultiplied[1] << " " << premultiplied[2] << ", decoded " << int(p[0]) << " " << int(p[1])
                        << " " << int(p[2]) << " " << int(p[3]);
        }
      }
    }
    EXPECT_EQ(mismatches, 0);
    if (drawn.width > 1) {
      EXPECT_GT(translucent, 20);
    }
  }
  // The canvas is reused between pictures and sizes: the same list gives the same file again.
  EXPECT_EQ(render::encodePNG(cases[0].list, cases[0].scale), first);
}
