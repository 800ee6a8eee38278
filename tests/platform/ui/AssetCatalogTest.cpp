// The asset catalogue: colour sets and image sets as the catalogue writes them, appearances,
// missing entries drawn as nothing and logged once.
#include "platform/ui/AssetCatalog.h"

#include <gtest/gtest.h>

#include "platform/foundation/NSLog.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIImage.h"
#include "tests/platform/ui/FixedTextMeasurer.h"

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
