// Fonts of the drawings: the four font names resolve to Inter faces of the bundle's font
// configuration (never a fallback face), and pango measures with them.
#include "platform/render/FontConfiguration.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include <gtest/gtest.h>

#include "platform/render/PangoTextMeasurer.h"

using namespace render;

TEST(Fonts, FontNamesResolveToInterFaces) {
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {
      {"SFUIDisplay-Regular", "Inter-Regular.otf"},
      {"SFUIDisplay-Semibold", "Inter-SemiBold.otf"},
      {"SFUIDisplay-Heavy", "Inter-ExtraBold.otf"},
      {"SFProDisplay-Bold", "InterDisplay-Bold.otf"},
  };
  auto& fonts = FontConfiguration::shared();
  ASSERT_TRUE(fonts.loaded());
  for (const auto& c : cases) {
    auto file = fonts.fileForFontName(c.name);
    ASSERT_TRUE(file) << c.name;
    EXPECT_EQ(std::filesystem::path(*file).filename(), c.file) << c.name << " -> " << *file;
  }
  // A name nobody mapped still draws with an Inter face: there is nothing else to fall back to.
  auto other = fonts.fileForFontName("DejaVu Sans");
  ASSERT_TRUE(other);
  EXPECT_NE(other->find("Inter"), std::string::npos) << *other;
}

TEST(Fonts, MeasuresWithTheMappedWeights) {
  PangoTextMeasurer m;
  auto width = [&](const char* font) {
    return m.layout({{"Remaining 12:34", ui::Font::custom(font, 16)}}, std::nullopt, std::nullopt).size.width;
  };
  const double regular = width("SFUIDisplay-Regular"), semibold = width("SFUIDisplay-Semibold"),
               heavy = width("SFUIDisplay-Heavy");
  EXPECT_GT(regular, 50);
  EXPECT_LT(regular, semibold);
  EXPECT_LT(semibold, heavy);
  EXPECT_EQ(m.unknownGlyphs(), 0);
  // Every glyph the widgets write is in the faces: digits, signs, the ellipsis and accented letters.
  m.layout({{"0123456789 % : … · éèøåäöüñçß ÅØ łż ğış", ui::Font::custom("SFProDisplay-Bold", 14)}}, std::nullopt,
           std::nullopt);
  EXPECT_EQ(m.unknownGlyphs(), 0);
  // Twice the size, twice the width (no hinting).
  auto big = m.layout({{"Remaining 12:34", ui::Font::custom("SFUIDisplay-Regular", 32)}}, std::nullopt, std::nullopt);
  EXPECT_NEAR(big.size.width, 2 * regular, 0.05);
}

TEST(Fonts, WrapsAndCutsLines) {
  PangoTextMeasurer m;
  const ui::Font f = ui::Font::custom("SFUIDisplay-Regular", 12);
  const std::string text = "Since the last fast ended you have been eating for a while";
  auto wrapped = m.layout({{text, f}}, 80.0, std::nullopt);
  ASSERT_GT(wrapped.lines.size(), 2u);
  std::string joined;
  for (const auto& line : wrapped.lines) {
    EXPECT_LE(line.width, 80.0 + 1e-6);
    for (const auto& piece : line.pieces) joined += piece.text;
  }
  EXPECT_EQ(joined, text);  // nothing lost, nothing cut
  EXPECT_FALSE(wrapped.truncated);
  for (size_t i = 1; i < wrapped.lines.size(); ++i) EXPECT_GT(wrapped.lines[i].baseline, wrapped.lines[i - 1].baseline);

  auto cut = m.layout({{text, f}}, 80.0, 1);
  ASSERT_EQ(cut.lines.size(), 1u);
  EXPECT_TRUE(cut.truncated);
  const auto& last = cut.lines[0].pieces.back().text;
  EXPECT_EQ(last.substr(last.size() - 3), "…");
  EXPECT_LE(cut.size.width, 80.0 + 1e-6);

  // A width that is unbounded or not a number does not wrap.
  for (double w : {std::numeric_limits<double>::infinity(), std::nan("")}) {
    auto free = m.layout({{text, f}}, w, std::nullopt);
    EXPECT_EQ(free.lines.size(), 1u);
  }

  // Runs keep their own fonts within a line.
  auto runs = m.layout({{"12 g", ui::Font::custom("SFProDisplay-Bold", 15)}, {" left", f}}, std::nullopt, std::nullopt);
  ASSERT_EQ(runs.lines.size(), 1u);
  ASSERT_EQ(runs.lines[0].pieces.size(), 2u);
  EXPECT_EQ(runs.lines[0].pieces[1].run, 1u);
  EXPECT_NEAR(runs.lines[0].pieces[1].x, runs.lines[0].pieces[0].width, 1e-6);
}
