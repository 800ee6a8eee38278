// The asset catalogue: colour sets and image sets as the catalogue writes them, appearances,
// missing entries drawn as nothing and logged once.
#include "platform/ui/AssetCatalog.h"

#include <gtest/gtest.h>

#include "platform/foundation/NSLog.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIImage.h"
#include "tests/platform/ui/FixedTextMeasurer.h"
#include "tests/support/Mutations.h"
#include "tests/support/TempDir.h"

#include <cmath>
#include <fstream>

using namespace ui;

namespace {

const std::string kBundle = JUSK_SOURCE_DIR "/tests/platform/ui/fixtures/bundle";

void expectRGBA(const std::optional<RGBA>& c, double r, double g, double b, double a) {
  ASSERT_TRUE(c.has_value());
  EXPECT_NEAR(c->red, r, 1e-6);
  EXPECT_NEAR(c->green, g, 1e-6);
  EXPECT_NEAR(c->blue, b, 1e-6);
  EXPECT_NEAR(c->alpha, a, 1e-6);
}

}  // namespace

TEST(AssetCatalog, ColourComponentsAndAppearances) {
  struct Case {
    const char* name;
    ColorScheme scheme;
    RGBA expected;
  } cases[] = {
      {"Plain", ColorScheme::light, {0.1, 0.2, 0.3, 1}},
      {"Plain", ColorScheme::dark, {0.1, 0.2, 0.3, 1}},  // no dark variant: the light one
      {"Dual", ColorScheme::light, {1, 128 / 255.0, 0, 1}},  // hex bytes; the "light"-tagged entry is not the default
      {"Dual", ColorScheme::dark, {1, 1, 1, 0.5}},  // integers above 1 count in 0...255
      {"Nested", ColorScheme::dark, {0.5, 0.5, 0.5, 1}},  // a grey in a group folder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectRGBA(Color(c.name, kBundle).resolve(c.scheme), c.expected.red, c.expected.green, c.expected.blue,
               c.expected.alpha);
  }
  expectRGBA(Color("Plain", kBundle).opacity(0.2).resolve(ColorScheme::light), 0.1, 0.2, 0.3, 0.2);
}

TEST(AssetCatalog, MissingOrDamagedEntriesAreNothingAndLoggedOnce) {
  foundation::LogCapture log;
  EXPECT_FALSE(Color("Broken", kBundle).resolve(ColorScheme::light));
  EXPECT_FALSE(AssetCatalog::forBundle(kBundle).color("WrongTypes"));  // JSON of the wrong types
  EXPECT_FALSE(AssetCatalog::forBundle(kBundle).image("wrongtypes"));
  EXPECT_FALSE(Color("Nowhere", kBundle).resolve(ColorScheme::light));
  EXPECT_FALSE(Color("Nowhere", kBundle).resolve(ColorScheme::dark));
  EXPECT_FALSE(AssetCatalog::forBundle(kBundle).image("nofile"));
  auto lines = log.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("Broken"), std::string::npos);
  EXPECT_NE(lines[1].find("Nowhere"), std::string::npos);

  // A view in a missing colour or with a missing image draws nothing, and the rest still draws.
  jusk_test::FixedTextMeasurer m;
  auto list = layout(VStack({View(Color("Nowhere", kBundle)).frame(10, 10), Image("gone", kBundle),
                             Text("still here").foregroundColor(Color("Nowhere", kBundle)), View(Color::red).frame(5, 5)}),
                     {100, 100}, {}, m);
  ASSERT_EQ(list.commands.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<FillPathCommand>(list.commands[0]));
  EXPECT_EQ(log.lines().size(), 3u);  // the image, once
}

TEST(AssetCatalog, ImagesHaveTheirSizeAndRenderingIntent) {
  const auto& catalog = AssetCatalog::forBundle(kBundle);
  auto icon = catalog.image("icon");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->size, (CGSize{24, 20}));
  EXPECT_TRUE(icon->templateRendering);
  auto boxed = catalog.image("boxed");
  ASSERT_TRUE(boxed);
  EXPECT_EQ(boxed->size, (CGSize{30, 10}));  // from the view box
  EXPECT_FALSE(boxed->templateRendering);

  jusk_test::FixedTextMeasurer m;
  EnvironmentValues env;
  env.colorScheme = ColorScheme::dark;
  auto list = layout(HStack(VerticalAlignment::center, 0,
                            {Image("icon", kBundle).foregroundColor(Color("Plain", kBundle)),
                             Image("boxed", kBundle).renderingMode(Image::TemplateRenderingMode::template_),
                             Image("icon", kBundle).renderingMode(Image::TemplateRenderingMode::original),
                             Image("boxed", kBundle).resizable().frame(60, 5)}),
                     {200, 100}, env, m);
  std::vector<DrawImageCommand> images;
  for (const auto& c : list.commands)
    if (auto i = std::get_if<DrawImageCommand>(&c)) images.push_back(*i);
  ASSERT_EQ(images.size(), 4u);
  EXPECT_EQ(images[0].rect, (CGRect{{31, 40}, {24, 20}}));
  ASSERT_TRUE(images[0].tint);
  expectRGBA(images[0].tint, 0.1, 0.2, 0.3, 1);
  ASSERT_TRUE(images[1].tint);  // template on request: the dark appearance's primary colour
  expectRGBA(images[1].tint, 1, 1, 1, 1);
  EXPECT_FALSE(images[2].tint);
  EXPECT_EQ(images[3].rect.size, (CGSize{60, 5}));
}

TEST(AssetCatalog, PlatformColourAndImageClasses) {
  auto dual = UIColor::colorNamed("Dual", kBundle);
  ASSERT_TRUE(dual);
  EXPECT_NEAR(dual->green(), 128 / 255.0, 1e-9);
  EXPECT_EQ(dual->resolvedColor(ColorScheme::dark), (RGBA{1, 1, 1, 0.5}));
  {
    foundation::LogCapture log;
    EXPECT_FALSE(UIColor::colorNamed("Missing", kBundle));
    EXPECT_TRUE(log.lines().empty());
  }
  EXPECT_EQ(UIColor::whiteColor(), UIColor(1, 1, 1, 1));
  auto fixed = UIColor::colorWithRed(0.76, 0.84, 0.89, 1);
  EXPECT_EQ(fixed.resolvedColor(ColorScheme::dark), (RGBA{0.76, 0.84, 0.89, 1}));
  EXPECT_EQ(fixed.color().resolve(ColorScheme::light), (RGBA{0.76, 0.84, 0.89, 1}));

  auto image = UIImage::imageNamed("boxed", kBundle);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), (CGSize{30, 10}));
  EXPECT_FALSE(UIImage::imageNamed("nothing here", kBundle));
}

// Damaged catalogue files (a colour set, an image set, its drawing) read as an entry with sound
// values or as no entry: no crash, no sanitizer report, components within 0...1, finite sizes.
TEST(AssetCatalog, DamagedFilesGiveSoundEntriesOrNone) {
  testsupport::TempDir dir;
  const auto catalog = dir.path() / "Assets.xcassets";
  const auto colorFile = catalog / "Tint.colorset" / "Contents.json";
  const auto imageFile = catalog / "art.imageset" / "Contents.json";
  const auto drawingFile = catalog / "art.imageset" / "art.svg";
  std::filesystem::create_directories(colorFile.parent_path());
  std::filesystem::create_directories(imageFile.parent_path());
  auto write = [](const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  };

  const std::string color =
      R"({"colors": [{"color": {"color-space": "srgb", "components": {"alpha": "1.000", "blue": "0x00", "green": "128",)"
      R"( "red": 0.5}}, "idiom": "universal"}, {"appearances": [{"appearance": "luminosity", "value": "dark"}],)"
      R"( "color": {"components": {"white": "0.25", "alpha": 0.5}}}], "info": {"version": 1}})";
  const std::string image =
      R"({"images": [{"filename": "art.svg", "idiom": "universal"}, {"appearances": [{"appearance": "luminosity",)"
      R"( "value": "dark"}], "filename": "art.svg"}], "properties": {"template-rendering-intent": "template"}})";
  const std::string drawing =
      R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" width="24px" height='20' viewBox="0 0 24 20">)"
      R"(<path d="M0 0h24v20z"/></svg>)";
  write(colorFile, color);
  write(imageFile, image);
  write(drawingFile, drawing);
  {
    // The seeds themselves read, so the loop starts from entries that exist.
    AssetCatalog whole(catalog.string());
    ASSERT_TRUE(whole.color("Tint"));
    ASSERT_TRUE(whole.image("art"));
  }

  // Each case reads a whole catalogue, so fewer of them than for the other readers.
  struct Target {
    std::filesystem::path file;
    std::string seed;
    size_t cases;
  };
  const Target targets[] = {{colorFile, color, 300}, {imageFile, image, 300}, {drawingFile, drawing, 200}};
  size_t found = 0, missing = 0;
  for (uint32_t t = 0; t < std::size(targets); ++t) {
    for (const auto& text : testsupport::mutations(targets[t].seed, 200 + t, targets[t].cases)) {
      write(targets[t].file, text);
      foundation::LogCapture quiet;
      AssetCatalog damaged(catalog.string());
      if (auto c = damaged.color("Tint")) {
        for (const RGBA& rgba : {c->light, c->dark}) {
          for (double v : {rgba.red, rgba.green, rgba.blue, rgba.alpha}) {
            EXPECT_TRUE(v >= 0 && v <= 1) << v << " from " << text;
          }
        }
      }
      if (auto i = damaged.image("art")) {
        ++found;
        EXPECT_TRUE(std::isfinite(i->size.width) && i->size.width > 0) << i->size.width << " from " << text;
        EXPECT_TRUE(std::isfinite(i->size.height) && i->size.height > 0) << i->size.height << " from " << text;
      } else {
        ++missing;
      }
    }
    write(targets[t].file, targets[t].seed);
  }
  EXPECT_GT(found, 100u);
  EXPECT_GT(missing, 100u);
}
