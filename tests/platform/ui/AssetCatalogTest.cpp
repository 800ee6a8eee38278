// The asset catalogue: colour sets and image sets as the catalogue writes them, appearances,
// missing entries drawn as nothing and logged once; colours in each component form and colour
// space the colour editor writes, system colour references, bitmap images at several scales.
#include "platform/ui/AssetCatalog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/foundation/NSLog.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIImage.h"
#include "tests/platform/ui/FixedTextMeasurer.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/Mutations.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include <cerrno>
#include <cmath>
#include <fstream>

#include <sys/stat.h>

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
      {"Nested", ColorScheme::dark, {0.503867, 0.503867, 0.503867, 1}},  // a gamma-2.2 grey in a group folder, in sRGB
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectRGBA(Color(c.name, kBundle).resolve(c.scheme), c.expected.red, c.expected.green, c.expected.blue,
               c.expected.alpha);
  }
  expectRGBA(Color("Plain", kBundle).opacity(0.2).resolve(ColorScheme::light), 0.1, 0.2, 0.3, 0.2);
}

TEST(AssetCatalog, MissingOrDamagedEntriesAreNothingAndLoggedOnce) {
  testsupport::ScopedEnvironment environment;  // logs afresh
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

// The colour sets under Editor/ are written the way the colour editor writes them.
TEST(AssetCatalog, ColourSetsInEachComponentFormAndColourSpace) {
  const ColorScheme light = ColorScheme::light, dark = ColorScheme::dark;
  struct Case {
    const char* name;
    ColorScheme scheme;
    RGBA expected;
    double tolerance;
  } cases[] = {
      // Integers without a point count from 0 to 255: "1" is nearly black, not full red.
      {"Integers", light, {1 / 255.0, 123 / 255.0, 199 / 255.0, 1}, 1e-9},
      {"Integers", dark, {0, 1, 0x1F / 255.0, 0.5}, 1e-9},
      // JSON numbers follow the same rule; a JSON integer alpha of 1 is opaque.
      {"Numbers", light, {0.25, 128 / 255.0, 1, 1}, 1e-9},
      {"Numbers", dark, {1, 16 / 255.0, 1 / 255.0, 0.25}, 1e-9},
      // The Display P3 coordinates of sRGB's red come back as sRGB's red; a P3 grey stays grey.
      {"WideGamut", light, {1, 0, 0, 1}, 5e-4},
      {"WideGamut", dark, {0.5, 0.5, 0.5, 1}, 1e-6},
      // Extended sRGB is clamped; linear sRGB is encoded (linear 0.214 is sRGB 0.5) and clamped.
      {"Extended", light, {1, 0, 0.5, 1}, 1e-9},
      {"Extended", dark, {0.5, 1, 0, 1}, 1e-5},
      // Greys have one "white" component at gamma 2.2.
      {"Greys", light, {0.503867, 0.503867, 0.503867, 0.5}, 1e-5},
      {"Greys", dark, {1, 1, 1, 1}, 1e-9},
      // A system colour reference with an explicit dark value: each appearance its own.
      {"Background", light, {1, 1, 1, 1}, 1e-9},
      {"Background", dark, {0.1, 0.2, 0.3, 1}, 1e-9},
      // A reference alone keeps the system colour's own dark value.
      {"SystemOnly", light, {1, 59 / 255.0, 48 / 255.0, 1}, 1e-9},
      {"SystemOnly", dark, {1, 69 / 255.0, 58 / 255.0, 1}, 1e-9},
      {"DarkSystem", light, {0.9, 0.9, 0.9, 1}, 1e-9},
      {"DarkSystem", dark, {235 / 255.0, 235 / 255.0, 245 / 255.0, 0.6}, 1e-9},
      // The appearance that can be read, when the other cannot.
      {"UnknownSystem", dark, {0, 0, 1, 1}, 1e-9},
      {"UnknownSpace", dark, {0, 1, 0, 1}, 1e-9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.scheme == dark ? " dark" : " light"));
    auto got = Color(c.name, kBundle).resolve(c.scheme);
    ASSERT_TRUE(got);
    EXPECT_NEAR(got->red, c.expected.red, c.tolerance);
    EXPECT_NEAR(got->green, c.expected.green, c.tolerance);
    EXPECT_NEAR(got->blue, c.expected.blue, c.tolerance);
    EXPECT_NEAR(got->alpha, c.expected.alpha, c.tolerance);
  }
}

// Groups that provide a namespace name the sets below them as the platform does; sets whose name
// is not known or not unique are left out with a log line.
TEST(AssetCatalog, NamespacedGroupsNameTheSetsBelowThem) {
  foundation::LogCapture log;
  const AssetCatalog catalog(JUSK_SOURCE_DIR "/tests/platform/ui/fixtures/namespaces/Assets.xcassets");
  struct Case {
    const char* name;
    std::optional<RGBA> light, dark;
  } cases[] = {
      {"Plain", RGBA{0.1, 0.2, 0.3, 1}, RGBA{0.1, 0.2, 0.3, 1}},
      {"Spaces/Plain", RGBA{0.4, 0.5, 0.6, 1}, RGBA{0.4, 0.5, 0.6, 1}},  // not the bare name's colour
      {"Spaces/Inner/Deep", RGBA{0, 1, 128 / 255.0, 1}, RGBA{0, 1, 128 / 255.0, 1}},
      {"Spaces/Leaf", RGBA{1, 1, 0, 1}, RGBA{1, 1, 0, 1}},  // a group without a namespace adds nothing
      {"Spaces/Bare", RGBA{0, 0, 1, 1}, RGBA{0, 0, 1, 1}},  // nor one that says false
      // A system colour of platform "universal" is the phone's own.
      {"Universal", RGBA{0, 122 / 255.0, 1, 1}, RGBA{10 / 255.0, 132 / 255.0, 1, 1}},
      {"Deep", std::nullopt, std::nullopt},
      {"Inner/Deep", std::nullopt, std::nullopt},
      {"Leaf", std::nullopt, std::nullopt},
      {"Spaces/Flat/Leaf", std::nullopt, std::nullopt},
      {"Bare", std::nullopt, std::nullopt},
      {"Twice", std::nullopt, std::nullopt},  // two sets of the name: neither
      {"Lost", std::nullopt, std::nullopt},   // below a group whose Contents.json is damaged
      {"Broken/Lost", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto named = catalog.color(c.name);
    ASSERT_EQ(named.has_value(), c.light.has_value());
    if (!named) continue;
    expectRGBA(named->light, c.light->red, c.light->green, c.light->blue, c.light->alpha);
    expectRGBA(named->dark, c.dark->red, c.dark->green, c.dark->blue, c.dark->alpha);
  }
  const auto icon = catalog.image("Spaces/icon");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->size, (CGSize{12, 8}));
  EXPECT_FALSE(catalog.image("icon"));

  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("'Broken'"), std::string::npos) << lines[0];  // the folders are read in name order
  EXPECT_NE(lines[0].find("cannot be read"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("'Twice'"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("ClashA/Twice.colorset, ClashB/Twice.colorset"), std::string::npos) << lines[1];
}

// A linked set folder is read; a linked group is not followed, so a link back up cannot make a
// set's name appear twice or the walk go on for ever.
TEST(AssetCatalog, LinkedGroupsAreNotFollowed) {
  testsupport::TempDir dir;
  const auto catalog = dir.path() / "Assets.xcassets";
  const std::string color = R"({"colors": [{"color": {"components": {"red": "0.5", "green": "0.5", "blue": "0.5"}}}]})";
  std::filesystem::create_directories(catalog / "Group" / "Tint.colorset");
  std::ofstream(catalog / "Group" / "Tint.colorset" / "Contents.json") << color;
  std::ofstream(catalog / "Group" / "Contents.json") << R"({"properties": {"provides-namespace": true}})";
  std::filesystem::create_directory_symlink(catalog, catalog / "Group" / "Up");
  std::filesystem::create_directory_symlink(catalog / "Group" / "Tint.colorset", catalog / "Linked.colorset");
  foundation::LogCapture log;
  const AssetCatalog read(catalog.string());
  EXPECT_TRUE(read.color("Group/Tint"));
  EXPECT_TRUE(read.color("Linked"));
  EXPECT_FALSE(read.color("Group/Up/Group/Tint"));
  EXPECT_TRUE(log.lines().empty());
}

// A PNG's size comes from the first bytes of a regular file: anything else in its place (a FIFO
// that would never answer, a folder, a file too short, one that cannot be read) has no size.
TEST(AssetCatalog, APNGSizeIsReadOnlyFromTheStartOfARegularFile) {
  testsupport::TempDir dir;
  const std::filesystem::path png = kBundle + "/Assets.xcassets/Editor/swatch.imageset/swatch@3x.png";
  std::filesystem::copy_file(png, dir / "unreadable.png");
  ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder.png");
  std::ofstream(dir / "short.png", std::ios::binary) << "\x89PNG\r\n\x1a\n";
  testsupport::ScopedEnvironment environment;
  testsupport::FaultyFileSystem::install()->fail(testsupport::FaultyFileSystem::Operation::readFileStart,
                                                 dir / "unreadable.png", EACCES);
  const std::pair<std::filesystem::path, std::optional<CGSize>> cases[] = {
      {png, CGSize{12, 6}},
      {dir / "unreadable.png", std::nullopt},
      {dir / "fifo.png", std::nullopt},
      {dir / "folder.png", std::nullopt},
      {dir / "short.png", std::nullopt},
      {dir / "absent.png", std::nullopt},
  };
  for (const auto& [path, size] : cases) EXPECT_EQ(pngPixelSize(path.string()), size) << path;
}

// A group folder that cannot be listed hides its sets, and only those.
TEST(AssetCatalog, AGroupThatCannotBeListedHidesOnlyItsOwnSets) {
  testsupport::TempDir dir;
  const auto catalog = dir.path() / "Assets.xcassets";
  const std::string color = R"({"colors": [{"color": {"components": {"red": "0.5", "green": "0.5", "blue": "0.5"}}}]})";
  for (const char* set : {"Open/Tint.colorset", "Closed/Shade.colorset", "Top.colorset"}) {
    std::filesystem::create_directories(catalog / set);
    std::ofstream(catalog / set / "Contents.json") << color;
  }
  testsupport::ScopedEnvironment environment;
  testsupport::FaultyFileSystem::install()->fail(testsupport::FaultyFileSystem::Operation::listFolder, catalog / "Closed",
                                                 EACCES);
  const AssetCatalog read(catalog.string());
  EXPECT_TRUE(read.color("Top"));
  EXPECT_TRUE(read.color("Tint"));
  EXPECT_FALSE(read.color("Shade"));
}

TEST(AssetCatalog, AnAppearanceThatCannotBeReadIsMissingNotTheOtherOne) {
  testsupport::ScopedEnvironment environment;  // logs afresh
  foundation::LogCapture log;
  struct Case {
    const char* name;
    ColorScheme scheme;
    const char* why;  // what the log line names
  } cases[] = {
      {"UnknownSystem", ColorScheme::light, "fancyNewColor"},
      {"OtherPlatform", ColorScheme::light, "osx"},
      {"OtherPlatform", ColorScheme::dark, "controlBackgroundColor"},  // no dark entry: the light one's fault
      {"UnknownSpace", ColorScheme::light, "cmyk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = log.lines().size();
    EXPECT_FALSE(Color(c.name, kBundle).resolve(c.scheme));
    EXPECT_FALSE(Color(c.name, kBundle).opacity(0.5).resolve(c.scheme));  // logged once only
    ASSERT_EQ(log.lines().size(), before + 1);
    EXPECT_NE(log.lines().back().find(c.name), std::string::npos) << log.lines().back();
    EXPECT_NE(log.lines().back().find(c.why), std::string::npos) << log.lines().back();
  }

  // Drawn: nothing in the appearance that is missing, the colour in the other.
  jusk_test::FixedTextMeasurer m;
  EnvironmentValues env;
  auto view = View(Color("UnknownSystem", kBundle)).frame(10, 10);
  EXPECT_TRUE(layout(view, {10, 10}, env, m).commands.empty());
  env.colorScheme = ColorScheme::dark;
  auto dark = layout(view, {10, 10}, env, m);
  ASSERT_EQ(dark.commands.size(), 1u);
  EXPECT_EQ(std::get<FillPathCommand>(dark.commands[0]).color, (RGBA{0, 0, 1, 1}));

  // The platform colour class has no use for a colour that lacks an appearance.
  EXPECT_FALSE(UIColor::colorNamed("UnknownSystem", kBundle));
  auto background = UIColor::colorNamed("Background", kBundle);
  ASSERT_TRUE(background);
  EXPECT_EQ(background->resolvedColor(ColorScheme::light), (RGBA{1, 1, 1, 1}));
}

TEST(AssetCatalog, BitmapImagesAtSeveralScales) {
  const auto& catalog = AssetCatalog::forBundle(kBundle);
  auto swatch = catalog.image("swatch");
  ASSERT_TRUE(swatch);
  EXPECT_EQ(swatch->size, (CGSize{4, 2}));  // 12 x 6 pixels at 3x
  EXPECT_EQ(std::filesystem::path(swatch->file).filename(), "swatch@3x.png");
  ASSERT_EQ(swatch->scaledFiles.size(), 3u);  // the tablet's file is not the phone's
  auto sparse = catalog.image("sparse");
  ASSERT_TRUE(sparse);
  EXPECT_EQ(sparse->size, (CGSize{5, 5}));
  EXPECT_TRUE(sparse->templateRendering);
  EXPECT_EQ(sparse->scaledFiles.size(), 2u);  // the empty 2x slot is no file

  struct Case {
    const std::vector<ScaledImageFile>* files;
    double pixelsPerPoint;
    const char* expected;
  } cases[] = {
      {&swatch->scaledFiles, 1, "swatch.png"},     {&swatch->scaledFiles, 2, "swatch@2x.png"},
      {&swatch->scaledFiles, 3, "swatch@3x.png"},  {&swatch->scaledFiles, 4, "swatch@3x.png"},
      {&swatch->scaledFiles, 0.5, "swatch.png"},   {&swatch->scaledFiles, 2.4, "swatch@2x.png"},
      {&sparse->scaledFiles, 2, "sparse@3x.png"},  // as near as 1x: the larger
      {&sparse->scaledFiles, 1.9, "sparse.png"},
  };
  for (const auto& c : cases) {
    const auto* best = bestScale(*c.files, c.pixelsPerPoint);
    ASSERT_TRUE(best);
    EXPECT_EQ(std::filesystem::path(best->file).filename(), c.expected) << c.pixelsPerPoint;
  }
  EXPECT_EQ(bestScale({}, 3), nullptr);

  // The drawing command carries every scale, by name and through the platform image.
  jusk_test::FixedTextMeasurer m;
  auto uiImage = UIImage::imageNamed("swatch", kBundle);
  ASSERT_TRUE(uiImage);
  EXPECT_EQ(uiImage->size(), (CGSize{4, 2}));
  auto list = layout(HStack(VerticalAlignment::top, 0, {Image("swatch", kBundle), Image(*uiImage)}), {8, 2}, {}, m);
  ASSERT_EQ(list.commands.size(), 2u);
  for (const auto& command : list.commands) {
    const auto& image = std::get<DrawImageCommand>(command);
    EXPECT_EQ(image.rect.size, (CGSize{4, 2}));
    EXPECT_EQ(image.scaledFiles, swatch->scaledFiles);
    EXPECT_EQ(image.file, swatch->file);
  }
}

// PDF and JPEG files are not drawn here: the image is missing, and the one log line names the
// file and its kind.
TEST(AssetCatalog, PDFAndJPEGImagesAreMissingWithOneLogLine) {
  struct Case {
    const char* name;
    const char* file;
    const char* kind;
  } cases[] = {
      {"document", "document.pdf", "PDF"},
      {"photo", "photo.jpg", "JPEG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ScopedEnvironment environment;  // logs afresh
    foundation::LogCapture log;
    EXPECT_FALSE(AssetCatalog::forBundle(kBundle).image(c.name));
    EXPECT_FALSE(UIImage::imageNamed(c.name, kBundle));
    jusk_test::FixedTextMeasurer m;
    auto list = layout(VStack({Image(c.name, kBundle), View(Color::red).frame(5, 5)}), {20, 20}, {}, m);
    ASSERT_EQ(list.commands.size(), 1u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(c.file), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find(c.kind), std::string::npos) << log.lines()[0];
  }
}

namespace {

// The files the damaged variants are made from: a colour set, an image set and its drawing, and a
// group that provides a namespace.
const std::string kColorSeed =
    R"({"colors": [{"color": {"color-space": "srgb", "components": {"alpha": "1.000", "blue": "0x00", "green": "128",)"
    R"( "red": 0.5}}, "idiom": "universal"}, {"appearances": [{"appearance": "luminosity", "value": "dark"}],)"
    R"( "color": {"components": {"white": "0.25", "alpha": 0.5}}}], "info": {"version": 1}})";
const std::string kImageSeed =
    R"({"images": [{"filename": "art.svg", "idiom": "universal"}, {"appearances": [{"appearance": "luminosity",)"
    R"( "value": "dark"}], "filename": "art.svg"}], "properties": {"template-rendering-intent": "template"}})";
const std::string kDrawingSeed =
    R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" width="24px" height='20' viewBox="0 0 24 20">)"
    R"(<path d="M0 0h24v20z"/></svg>)";
const std::string kGroupSeed =
    R"({"info" : {"author" : "xcode", "version" : 1}, "properties" : {"provides-namespace" : true}})";

void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The colour read from a damaged catalogue has components within 0...1, the image a finite size;
// counts the images found and missing.
void expectSoundEntries(const AssetCatalog& damaged, const std::string& text, size_t& found, size_t& missing) {
  if (auto c = damaged.color("Tint")) {
    for (const auto& appearance : {c->light, c->dark}) {
      if (!appearance) continue;
      const RGBA& rgba = *appearance;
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

// A damaged group file names the set with its namespace or without it, never both; or, when the
// file cannot be read, not at all, and the log says why.
void expectGroupNamesTheSetOnce(const std::filesystem::path& catalog, const std::filesystem::path& groupFile) {
  size_t spaced = 0, bare = 0, refused = 0;
  for (const auto& text : testsupport::mutations(kGroupSeed, 300, 300)) {
    writeFile(groupFile, text);
    foundation::LogCapture log;
    AssetCatalog damaged(catalog.string());
    const bool withSpace = damaged.color("Space/Inner").has_value(), without = damaged.color("Inner").has_value();
    EXPECT_FALSE(withSpace && without) << text;
    spaced += withSpace;
    bare += without;
    if (!withSpace && !without) {
      ++refused;
      ASSERT_EQ(log.lines().size(), 1u) << text;
      EXPECT_NE(log.lines()[0].find("'Space'"), std::string::npos) << log.lines()[0];
    }
  }
  EXPECT_GT(spaced, 1u);
  EXPECT_GT(refused, 100u);
  EXPECT_GT(spaced + bare + refused, 299u);
}

}  // namespace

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
  // A group that provides a namespace, with a set of its own.
  const auto groupFile = catalog / "Space" / "Contents.json";
  std::filesystem::create_directories(catalog / "Space" / "Inner.colorset");
  writeFile(catalog / "Space" / "Inner.colorset" / "Contents.json", kColorSeed);
  writeFile(colorFile, kColorSeed);
  writeFile(imageFile, kImageSeed);
  writeFile(drawingFile, kDrawingSeed);
  writeFile(groupFile, kGroupSeed);
  {
    // The seeds themselves read, so the loop starts from entries that exist.
    AssetCatalog whole(catalog.string());
    ASSERT_TRUE(whole.color("Tint"));
    ASSERT_TRUE(whole.image("art"));
    ASSERT_TRUE(whole.color("Space/Inner"));
  }

  // Each case reads a whole catalogue, so fewer of them than for the other readers.
  struct Target {
    std::filesystem::path file;
    std::string seed;
    size_t cases;
  };
  const Target targets[] = {{colorFile, kColorSeed, 300}, {imageFile, kImageSeed, 300}, {drawingFile, kDrawingSeed, 200}};
  size_t found = 0, missing = 0;
  for (uint32_t t = 0; t < std::size(targets); ++t) {
    for (const auto& text : testsupport::mutations(targets[t].seed, 200 + t, targets[t].cases)) {
      writeFile(targets[t].file, text);
      foundation::LogCapture quiet;
      AssetCatalog damaged(catalog.string());
      expectSoundEntries(damaged, text, found, missing);
    }
    writeFile(targets[t].file, targets[t].seed);
  }
  EXPECT_GT(found, 100u);
  EXPECT_GT(missing, 100u);

  expectGroupNamesTheSetOnce(catalog, groupFile);
}

namespace {

// One entry of a set, for the idiom tables: its idiom (nullptr writes none), its appearance, and
// the value it holds: a colour whose red component is value / 10, or the drawing vN.svg whose
// width is 10 * value.
struct IdiomEntry {
  const char* idiom;
  bool dark;
  int value;
};

std::string idiomEntryJSON(const IdiomEntry& e, bool image) {
  std::string json = "{";
  if (e.idiom) json += std::string("\"idiom\": \"") + e.idiom + "\", ";
  if (e.dark) json += R"("appearances": [{"appearance": "luminosity", "value": "dark"}], )";
  if (image) return json + "\"filename\": \"v" + std::to_string(e.value) + ".svg\"}";
  return json + R"("color": {"color-space": "srgb", "components": {"red": "0.)" + std::to_string(e.value) +
         R"(00", "green": "0.000", "blue": "0.000", "alpha": "1.000"}}})";
}

}  // namespace

// A set with entries for several idioms: the phone's entry of an appearance wins over the
// universal one wherever each stands, and other devices' entries are never used.
TEST(AssetCatalog, ThePhonesEntryWinsOverTheUniversalOneAndOtherDevicesAreIgnored) {
  struct Case {
    const char* what;
    std::vector<IdiomEntry> entries;
    std::optional<int> light;  // the value drawn in each appearance; nothing: no such colour or image
    std::optional<int> dark;
  } cases[] = {
      {"universal before iphone", {{"universal", false, 1}, {"iphone", false, 2}}, 2, 2},
      {"iphone before universal", {{"iphone", false, 2}, {"universal", false, 1}}, 2, 2},
      {"universal alone", {{"universal", false, 1}}, 1, 1},
      {"no idiom: universal", {{nullptr, false, 1}}, 1, 1},
      {"iphone alone", {{"iphone", false, 2}}, 2, 2},
      {"ipad only", {{"ipad", false, 3}}, std::nullopt, std::nullopt},
      {"other devices before universal",
       {{"ipad", false, 3}, {"mac", false, 4}, {"watch", false, 5}, {"universal", false, 1}}, 1, 1},
      {"light and dark of both, universal first",
       {{"universal", false, 1}, {"universal", true, 2}, {"iphone", false, 3}, {"iphone", true, 4}}, 3, 4},
      {"light and dark of both, iphone first",
       {{"iphone", true, 4}, {"iphone", false, 3}, {"universal", true, 2}, {"universal", false, 1}}, 3, 4},
      {"iphone light only: the universal dark stays",
       {{"universal", false, 1}, {"universal", true, 2}, {"iphone", false, 3}}, 3, 2},
      {"iphone dark only: the universal light stays",
       {{"universal", false, 1}, {"universal", true, 2}, {"iphone", true, 4}}, 1, 4},
      {"an ipad dark is not a dark", {{"universal", false, 1}, {"ipad", true, 5}}, 1, 1},
  };
  testsupport::TempDir dir;
  const auto catalogPath = dir.path() / "Assets.xcassets";
  for (size_t i = 0; i < std::size(cases); ++i) {
    for (const bool image : {false, true}) {
      const auto set = catalogPath / ("s" + std::to_string(i) + (image ? ".imageset" : ".colorset"));
      std::filesystem::create_directories(set);
      std::string list;
      for (const auto& e : cases[i].entries) {
        list += (list.empty() ? "" : ", ") + idiomEntryJSON(e, image);
        if (image) {
          writeFile(set / ("v" + std::to_string(e.value) + ".svg"),
                    R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" + std::to_string(10 * e.value) +
                        R"(" height="10"/>)");
        }
      }
      writeFile(set / "Contents.json", std::string(image ? "{\"images\": [" : "{\"colors\": [") + list +
                                           R"(], "info": {"author": "xcode", "version": 1}})");
    }
  }
  const AssetCatalog catalog(catalogPath.string());
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const std::string name = "s" + std::to_string(i);
    const auto color = catalog.color(name);
    const auto picture = catalog.image(name);
    ASSERT_EQ(color.has_value(), c.light.has_value());
    ASSERT_EQ(picture.has_value(), c.light.has_value());
    if (!c.light) continue;
    expectRGBA(color->light, *c.light / 10.0, 0, 0, 1);
    expectRGBA(color->dark, *c.dark / 10.0, 0, 0, 1);
    // An image without a dark file draws its light one in dark appearance.
    const std::string darkFile = picture->darkFile.empty() ? picture->file : picture->darkFile;
    EXPECT_EQ(std::filesystem::path(picture->file).filename(), "v" + std::to_string(*c.light) + ".svg");
    EXPECT_EQ(std::filesystem::path(darkFile).filename(), "v" + std::to_string(*c.dark) + ".svg");
    EXPECT_EQ(picture->size, (CGSize{10.0 * *c.light, 10}));
  }
}
