// Layout with the real fonts: a centre-text block of the kind the rings show, checked against an
// expected dump (text widths and baselines come from the Inter faces, so a font change shows up).
#include <gtest/gtest.h>

#include "platform/render/Renderer.h"
#include "tests/support/ExpectedFile.h"

using namespace ui;

TEST(PangoLayout, CentreBlockWithRunsAndTimer) {
  EnvironmentValues env;
  env.date = foundation::NSDate(1000);
  const Color text(0.1, 0.1, 0.1), light(0.5, 0.5, 0.5);
  auto view = GeometryReader([&](const GeometryProxy& g) -> View {
                const double h = g.size.height;
                return VStack(HorizontalAlignment::center, 3,
                              {Text("Net carbs").font(Font::custom("SFUIDisplay-Regular", h * 0.16)).foregroundColor(light),
                               VStack(HorizontalAlignment::center, 0,
                                      {(Text("18 g").font(Font::custom("SFProDisplay-Bold", h * 0.1)).foregroundColor(text) +
                                        Text(" eaten").font(Font::custom("SFUIDisplay-Regular", h * 0.1)).foregroundColor(light))
                                           .multilineTextAlignment(TextAlignment::center),
                                       Text(foundation::NSDate(1000 + 4000), Text::DateStyle::timer)
                                           .font(Font::custom("SFProDisplay-Bold", h * 0.1))
                                           .foregroundColor(text),
                                       Text("Remaining time of the fast").font(Font::custom("SFUIDisplay-Semibold", h * 0.1)).lineLimit(1)})})
                    .frame(FlexFrame{.minWidth = 0, .maxWidth = g.size.width, .minHeight = 0, .maxHeight = h, .alignment = Alignment::top})
                    .padding(Edge::top, h * 0.2);
              }).frame(150, 150);
  auto list = render::layout(view, {150, 150}, env);
  std::vector<DrawTextCommand> texts;
  for (const auto& c : list.commands)
    if (auto t = std::get_if<DrawTextCommand>(&c)) texts.push_back(*t);
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_DOUBLE_EQ(texts[0].font.size, 24);
  EXPECT_DOUBLE_EQ(texts[1].font.size, 15);
  EXPECT_EQ(texts[3].text, "1:06:40");
  // The title is centred and begins its line box 30 points (a fifth of 150) below the top.
  EXPECT_NEAR(texts[0].origin.x + texts[0].width / 2, 75, 0.01);
  EXPECT_GT(texts[0].origin.y, 30 + 15);
  EXPECT_LT(texts[0].origin.y, 30 + 30);
  // The joined line: value and description on one baseline, side by side.
  EXPECT_DOUBLE_EQ(texts[1].origin.y, texts[2].origin.y);
  EXPECT_NEAR(texts[2].origin.x, texts[1].origin.x + texts[1].width, 0.01);
  // The long line is cut to the width with an ellipsis.
  EXPECT_EQ(texts[4].text.substr(texts[4].text.size() - 3), "…");
  EXPECT_LE(texts[4].width, 150.01);
  jusk_test::expectMatchesFile(list.dump(), "tests/platform/render/expected/centre_block.txt");
}
