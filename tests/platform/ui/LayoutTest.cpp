// Layout engine tests: each builds a small tree, lays it out on a canvas and checks the key
// positions directly, then the whole drawing against an expected dump.
#include "platform/ui/Layout.h"

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>

#include "tests/platform/ui/FixedTextMeasurer.h"
#include "tests/support/ExpectedFile.h"

using namespace ui;

namespace {

struct Laid {
  DisplayList list;
  std::vector<CGRect> rects;  // the rectangles of the filled rectangles, in painting order
};

std::optional<CGRect> rectOf(const Path& p) {
  // A rectangle path is move + three lines + close.
  const auto& e = p.elements();
  if (e.size() != 5) return std::nullopt;
  auto m = std::get_if<Path::MoveTo>(&e[0]);
  auto l2 = std::get_if<Path::LineTo>(&e[2]);
  if (!m || !l2) return std::nullopt;
  return CGRect{m->to, {l2->to.x - m->to.x, l2->to.y - m->to.y}};
}

Laid lay(const View& v, CGSize canvas, EnvironmentValues env = {}) {
  jusk_test::FixedTextMeasurer m;
  Laid out{layout(v, canvas, env, m), {}};
  for (const auto& c : out.list.commands)
    if (auto f = std::get_if<FillPathCommand>(&c))
      if (auto r = rectOf(f->path)) out.rects.push_back(*r);
  return out;
}

std::vector<DrawTextCommand> texts(const DisplayList& l) {
  std::vector<DrawTextCommand> out;
  for (const auto& c : l.commands)
    if (auto t = std::get_if<DrawTextCommand>(&c)) out.push_back(*t);
  return out;
}

void expectRect(const CGRect& r, double x, double y, double w, double h) {
  EXPECT_NEAR(r.origin.x, x, 0.005);
  EXPECT_NEAR(r.origin.y, y, 0.005);
  EXPECT_NEAR(r.size.width, w, 0.005);
  EXPECT_NEAR(r.size.height, h, 0.005);
}

const Color kRed(1, 0, 0), kGreen(0, 1, 0), kBlue(0, 0, 1);
const std::string kDir = "tests/platform/ui/expected/";

}  // namespace

TEST(Layout, HStackOfFixedChildrenIsCentredWithDefaultSpacing) {
  auto l = lay(HStack({View(kRed).frame(20, 10), View(kGreen).frame(30, 40), View(kBlue).frame(10, 20)}), {200, 100});
  ASSERT_EQ(l.rects.size(), 3u);
  // 20 + 8 + 30 + 8 + 10 = 76 wide, 40 high, centred on the canvas.
  expectRect(l.rects[0], 62, 45, 20, 10);
  expectRect(l.rects[1], 90, 30, 30, 40);
  expectRect(l.rects[2], 128, 40, 10, 20);
  jusk_test::expectMatchesFile(l.list.dump(), kDir + "hstack_fixed.txt");
}

TEST(Layout, StackCrossAlignment) {
  struct Case {
    VerticalAlignment v;
    double y;
  } cases[] = {{VerticalAlignment::top, 30}, {VerticalAlignment::center, 45}, {VerticalAlignment::bottom, 60}};
  for (const auto& c : cases) {
    auto l = lay(HStack(c.v, 0, {View(kRed).frame(20, 10), View(kGreen).frame(30, 40)}), {100, 100});
    ASSERT_EQ(l.rects.size(), 2u);
    EXPECT_NEAR(l.rects[0].origin.y, c.y, 0.005) << static_cast<int>(c.v);
    EXPECT_NEAR(l.rects[1].origin.x, 45, 0.005);
  }
  struct HCase {
    HorizontalAlignment h;
    double x;
  } hcases[] = {{HorizontalAlignment::leading, 40}, {HorizontalAlignment::center, 45}, {HorizontalAlignment::trailing, 50}};
  for (const auto& c : hcases) {
    auto l = lay(VStack(c.h, 2, {View(kRed).frame(10, 10), View(kGreen).frame(20, 10)}), {100, 100});
    ASSERT_EQ(l.rects.size(), 2u);
    EXPECT_NEAR(l.rects[0].origin.x, c.x, 0.005);
    EXPECT_NEAR(l.rects[1].origin.y, 50 - 11 + 12, 0.005);
  }
}

TEST(Layout, FlexibleChildTakesWhatFixedOnesLeave) {
  // The colour is the most flexible child: the fixed one is served first.
  auto l = lay(HStack({View(kRed), View(kGreen).frame(50, 20)}), {200, 100});
  ASSERT_EQ(l.rects.size(), 2u);
  expectRect(l.rects[0], 0, 0, 142, 100);
  expectRect(l.rects[1], 150, 40, 50, 20);
  // Two flexible children share the rest equally.
  auto two = lay(VStack(HorizontalAlignment::center, 10, {View(kRed), View(kGreen).frame(std::nullopt, 30), View(kBlue)}),
                 {100, 200});
  ASSERT_EQ(two.rects.size(), 3u);
  expectRect(two.rects[0], 0, 0, 100, 75);
  expectRect(two.rects[1], 0, 85, 100, 30);
  expectRect(two.rects[2], 0, 125, 100, 75);
  jusk_test::expectMatchesFile(two.list.dump(), kDir + "vstack_flexible.txt");
}

TEST(Layout, LeastFlexibleChildIsOfferedSpaceFirst) {
  // A text that could shrink (wrap) against a frame that may be 0...60 wide: the frame is less
  // flexible, takes its 60 first, and the text wraps in the remaining 200 - 60 - 8 = 132.
  std::string words = "aaaa bbbb cccc dddd eeee ffff gggg";  // 34 characters, 5 points each at size 10
  auto l = lay(HStack(VerticalAlignment::top, std::nullopt,
                      {Text(words).font(Font::custom("F", 10)), View(kRed).frame(FlexFrame{.minWidth = 0, .maxWidth = 60, .minHeight = 10, .maxHeight = 10})}),
               {200, 100});
  auto t = texts(l.list);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].text, "aaaa bbbb cccc dddd eeee ");
  EXPECT_EQ(t[1].text, "ffff gggg");
  ASSERT_EQ(l.rects.size(), 1u);
  EXPECT_NEAR(l.rects[0].size.width, 60, 0.005);
  jusk_test::expectMatchesFile(l.list.dump(), kDir + "hstack_text_and_frame.txt");
}

TEST(Layout, SpacersPushAndKeepTheirMinimum) {
  // Spacer between two fixed views fills the rest.
  auto l = lay(HStack({View(kRed).frame(20, 20), Spacer(), View(kGreen).frame(20, 20)}), {200, 50});
  ASSERT_EQ(l.rects.size(), 2u);
  EXPECT_NEAR(l.rects[0].origin.x, 0, 0.005);
  EXPECT_NEAR(l.rects[1].origin.x, 180, 0.005);
  // A spacer never shrinks below its minimum: the stack overflows and stays centred.
  auto tight = lay(HStack(VerticalAlignment::center, 0, {View(kRed).frame(40, 20), Spacer(30), View(kGreen).frame(40, 20)}),
                   {100, 50});
  ASSERT_EQ(tight.rects.size(), 2u);
  EXPECT_NEAR(tight.rects[0].origin.x, -5, 0.005);
  EXPECT_NEAR(tight.rects[1].origin.x, 65, 0.005);
  // Vertical: two spacers centre the middle view; the default minimum is 8.
  auto v = lay(VStack(HorizontalAlignment::center, 0, {Spacer(), View(kBlue).frame(10, 10), Spacer()}), {50, 100});
  ASSERT_EQ(v.rects.size(), 1u);
  expectRect(v.rects[0], 20, 45, 10, 10);
  jusk_test::FixedTextMeasurer m;
  EXPECT_EQ(sizeThatFits(VStack(HorizontalAlignment::center, 0, {Spacer(), View(kBlue).frame(10, 10)}), {}, {}, m),
            (CGSize{10, 18}));
  // Empty views take no place and no spacing.
  auto e = lay(HStack({View(kRed).frame(10, 10), EmptyView(), View(kGreen).frame(10, 10)}), {100, 100});
  ASSERT_EQ(e.rects.size(), 2u);
  EXPECT_NEAR(e.rects[1].origin.x - e.rects[0].origin.x, 18, 0.005);
  jusk_test::expectMatchesFile(tight.list.dump(), kDir + "spacer_minimum.txt");
}

TEST(Layout, SpacersTakeOnlyWhatTheOthersLeave) {
  // A text beside a spacer keeps its line: it is offered the row less the spacing and the
  // spacer's minimum (100 - 8 - 8), not an equal part of it.
  const Font f = Font::custom("F", 10);
  auto row = lay(HStack({Text("aaaa bbbb cccc").font(f), Spacer()}), {100, 50});
  auto t = texts(row.list);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].text, "aaaa bbbb cccc");
  EXPECT_NEAR(t[0].origin.x, 0, 0.005);
  // Flexible views between spacers grow until only the spacers' minimums are left.
  auto rings = lay(HStack(VerticalAlignment::center, 0, {Spacer(), View(kRed), View(kGreen), Spacer()}), {200, 50});
  ASSERT_EQ(rings.rects.size(), 2u);
  expectRect(rings.rects[0], 8, 0, 92, 50);
  expectRect(rings.rects[1], 100, 0, 92, 50);
  // Vertically too: a flexible view above a spacer of minimum 5 and a fixed block of 37.
  auto column = lay(VStack(HorizontalAlignment::center, 0, {View(kRed), Spacer(5), View(kGreen).frame(100, 37)}), {100, 140});
  ASSERT_EQ(column.rects.size(), 2u);
  expectRect(column.rects[0], 0, 0, 100, 98);
  expectRect(column.rects[1], 0, 103, 100, 37);
  // Several spacers share what is left equally, each at least its minimum.
  auto shared = lay(HStack(VerticalAlignment::center, 0, {Spacer(), View(kBlue).frame(20, 20), Spacer()}), {100, 50});
  ASSERT_EQ(shared.rects.size(), 1u);
  expectRect(shared.rects[0], 40, 15, 20, 20);
}

TEST(Layout, NestedFramesAlignTheirChildren) {
  auto l = lay(View(kRed).frame(40, 20).frame(100, 60, Alignment::bottomTrailing).frame(150, 100, Alignment::topLeading),
               {200, 200});
  ASSERT_EQ(l.rects.size(), 1u);
  // Outer frame 150 x 100 centred: (25, 50); middle 100 x 60 at its top-leading; red at the
  // bottom-trailing corner of that.
  expectRect(l.rects[0], 25 + 60, 50 + 40, 40, 20);
  jusk_test::expectMatchesFile(l.list.dump(), kDir + "nested_frames.txt");
}

TEST(Layout, FlexibleFramesClampTheProposal) {
  struct Case {
    const char* name;
    FlexFrame frame;
    CGSize expected;
  } cases[] = {
      {"max infinity takes the width", {.maxWidth = std::numeric_limits<double>::infinity()}, {300, 20}},
      {"max below the proposal", {.maxWidth = 100}, {100, 20}},
      {"min above the child", {.minWidth = 80}, {80, 20}},
      {"min and max around the proposal", {.minWidth = 0, .maxWidth = 500, .minHeight = 0, .maxHeight = 50}, {300, 50}},
      {"min alone does not stretch a child", {.minHeight = 5}, {50, 20}},
  };
  jusk_test::FixedTextMeasurer m;
  for (const auto& c : cases) {
    // The child is a text 10 characters (50 points) wide, 12.5 high.
    View v = Text("0123456789").font(Font::custom("F", 10)).frame(std::nullopt, 20).frame(c.frame);
    CGSize s = sizeThatFits(v, {300.0, 300.0}, {}, m);
    EXPECT_EQ(s, c.expected) << c.name;
  }
  // Top alignment of a flexible frame: the block starts at the top and grows downwards.
  auto l = lay(View(kRed).frame(40, 20).frame(FlexFrame{.minWidth = 0, .maxWidth = 100, .minHeight = 0, .maxHeight = 80, .alignment = Alignment::top}),
               {100, 80});
  ASSERT_EQ(l.rects.size(), 1u);
  expectRect(l.rects[0], 30, 0, 40, 20);
}

TEST(Layout, PaddingInsetsAndNegativePaddingGrows) {
  auto l = lay(View(kRed).padding(Edge::bottom | Edge::trailing, 10).frame(100, 100, Alignment::topLeading), {100, 100});
  ASSERT_EQ(l.rects.size(), 1u);
  expectRect(l.rects[0], 0, 0, 90, 90);
  // Negative padding: the child is offered more than the frame and reaches past its edges.
  auto n = lay(View(kRed).padding(Edge::bottom | Edge::trailing, -3).frame(50, 50), {100, 100});
  ASSERT_EQ(n.rects.size(), 1u);
  expectRect(n.rects[0], 25, 25, 53, 53);
  jusk_test::FixedTextMeasurer m;
  EXPECT_EQ(sizeThatFits(View(kRed).frame(10, 10).padding(-3), {}, {}, m), (CGSize{4, 4}));
  EXPECT_EQ(sizeThatFits(View(kRed).frame(4, 4).padding(-3), {}, {}, m), (CGSize{0, 0}));
  jusk_test::expectMatchesFile(n.list.dump(), kDir + "negative_padding.txt");
}

TEST(Layout, GeometryReaderTakesTheProposalAndPlacesTopLeading) {
  std::vector<CGSize> seen;
  auto v = GeometryReader([&](const GeometryProxy& g) -> View {
             seen.push_back(g.size);
             return Group({View(kRed).frame(g.size.width / 2, 10),
                           View(kGreen).frame(g.size.width, g.size.height - 20, Alignment::bottom)});
           }).padding(Edge::bottom, 2);
  auto l = lay(v, {120, 100});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], (CGSize{120, 98}));
  ASSERT_EQ(l.rects.size(), 2u);
  expectRect(l.rects[0], 0, 0, 60, 10);   // each view of the content at the reader's corner
  expectRect(l.rects[1], 0, 0, 120, 78);
  jusk_test::FixedTextMeasurer m;
  EXPECT_EQ(sizeThatFits(GeometryReader([](const GeometryProxy&) { return View(); }), {}, {}, m), (CGSize{10, 10}));
  jusk_test::expectMatchesFile(l.list.dump(), kDir + "geometry_reader.txt");
}

TEST(Layout, TextWrapsAlignsAndTruncates) {
  const Font f = Font::custom("SFUIDisplay-Regular", 10);
  struct Case {
    const char* name;
    View view;
    std::vector<std::string> lines;
  } cases[] = {
      {"wraps at blanks", Text("one two three").font(f).frame(40, 100), {"one two ", "three"}},
      {"line limit cuts with an ellipsis", Text("one two three").font(f).lineLimit(1).frame(40, 100), {"one two…"}},
      {"height holds one line", Text("one two three").font(f).frame(40, 13), {"one two…"}},
      {"own line breaks", Text("a\nbb").font(f), {"a", "bb"}},
      {"a word longer than the line breaks inside", Text("abcdefghij").font(f).frame(20, 100), {"abcd", "efgh", "ij"}},
  };
  for (const auto& c : cases) {
    auto l = lay(c.view, {200, 200});
    std::vector<std::string> got;
    for (const auto& t : texts(l.list)) got.push_back(t.text);
    EXPECT_EQ(got, c.lines) << c.name;
  }
  // Centred lines: each line centred in the text's frame.
  auto l = lay(Text("one two three").font(f).multilineTextAlignment(TextAlignment::center).frame(40, 100), {40, 100});
  auto t = texts(l.list);
  ASSERT_EQ(t.size(), 2u);
  // The text is 35 wide ("one two" without its trailing blank), placed at (2.5, ...) in the frame.
  EXPECT_NEAR(t[0].origin.x, 2.5, 0.005);
  EXPECT_NEAR(t[1].origin.x, 2.5 + (35 - 25) / 2.0, 0.005);
  EXPECT_NEAR(t[1].origin.y - t[0].origin.y, 12.5, 0.005);
  jusk_test::expectMatchesFile(l.list.dump(), kDir + "text_centred.txt");
}

TEST(Layout, TextShrinksAsFarAsItsMinimumScaleBeforeItIsCut) {
  // Each letter advances half the font size: "abcdefghij" in 10 points is 50 wide, so in 40
  // points it is whole from 0.8 of its size down.
  const Font f = Font::custom("SFUIDisplay-Regular", 10);
  const std::string word = "abcdefghij";
  const double whole = 40.0 / (word.size() * 5.0);
  struct Case {
    const char* name;
    View view;
    std::string drawn;
    double size;  // of the font it is drawn in
  } cases[] = {
      {"shrinks until it is whole", Text(word).font(f).lineLimit(1).minimumScaleFactor(0.5).frame(40, 20), word,
       10 * whole},
      {"cut at its smallest when that is not enough", Text(word).font(f).lineLimit(1).minimumScaleFactor(0.9).frame(40, 20),
       "abcdefg…", 9},
      {"without a factor it is cut at its size", Text(word).font(f).lineLimit(1).frame(40, 20), "abcdefg…", 10},
      {"a text that fits keeps its size", Text(word).font(f).lineLimit(1).minimumScaleFactor(0.5).frame(60, 20), word,
       10},
      {"a factor above one is one", Text(word).font(f).lineLimit(1).minimumScaleFactor(2).frame(40, 20), "abcdefg…", 10},
      // Two lines of 12.5 do not fit 12 points; at 0.545 of its size the text is one line of 30.
      {"small enough for the height it is given", Text("abcde fghij").font(f).minimumScaleFactor(0.5).frame(30, 12),
       "abcde fghij", 10 * 30.0 / 55},
  };
  for (const auto& c : cases) {
    const auto drawn = texts(lay(c.view, {200, 200}).list);
    ASSERT_EQ(drawn.size(), 1u) << c.name;
    EXPECT_EQ(drawn[0].text, c.drawn) << c.name;
    // The largest whole scale is found to within a 256th of the factor's range.
    EXPECT_LE(drawn[0].font.size, c.size + 1e-9) << c.name;
    EXPECT_GE(drawn[0].font.size, c.size - 10.0 / 256) << c.name;
  }
}

// Remembers the longest text (all runs together) it was asked to lay out.
class RecordingMeasurer : public jusk_test::FixedTextMeasurer {
 public:
  std::vector<std::string> longest;
  size_t longestBytes = 0;

  TextLayout layout(const std::vector<TextStyleRun>& runs, std::optional<CGFloat> width,
                    std::optional<int> maxLines) override {
    size_t bytes = 0;
    for (const auto& r : runs) bytes += r.text.size();
    if (bytes >= longestBytes) {
      longestBytes = bytes;
      longest.clear();
      for (const auto& r : runs) longest.push_back(r.text);
    }
    return FixedTextMeasurer::layout(runs, width, maxLines);
  }
};

std::string repeated(const std::string& unit, size_t times) {
  std::string out;
  out.reserve(unit.size() * times);
  for (size_t i = 0; i < times; ++i) out += unit;
  return out;
}

TEST(Layout, ALongTextIsCutToWhatItsPlaceCanShowBeforeItIsLaidOut) {
  const Font f = Font::custom("F", 16);
  const std::string accented = "e\u0301";                                       // e + combining acute
  const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // one cluster of 18 bytes
  const std::string huge(1000000, 'a');
  struct Case {
    const char* name;
    View view;
    std::vector<std::string> measured;
  } cases[] = {
      {"one line", Text(huge).font(f).lineLimit(1).frame(300, 20), {std::string(512, 'a')}},
      {"three lines", Text(huge).font(f).lineLimit(3).frame(300, 80), {std::string(3 * 512, 'a')}},
      {"no line limit", Text(huge).font(f).frame(300, 80), {std::string(40 * 512, 'a')}},
      {"marks stay with their letter", Text(repeated(accented, 100000)).font(f).lineLimit(1),
       {repeated(accented, 512)}},
      {"a joined emoji is not split", Text(repeated(family, 1000)).font(f).lineLimit(1), {repeated(family, 512)}},
      {"later runs get what is left", (Text("Name: ") + Text(huge)).font(f).lineLimit(1),
       {"Name: ", std::string(512 - 6, 'a')}},
      {"runs past the cut are empty", (Text(huge) + Text(" left")).font(f).lineLimit(1), {std::string(512, 'a'), ""}},
      {"an ordinary text is whole", Text(std::string(300, 'b') + accented).font(f).lineLimit(1),
       {std::string(300, 'b') + accented}},
  };
  for (const auto& c : cases) {
    RecordingMeasurer m;
    layout(c.view, {364, 382}, {}, m);
    EXPECT_EQ(m.longest, c.measured) << c.name;
  }

  // What is shown of a huge name is what is shown of its first few hundred characters.
  for (const std::optional<int> lines : {std::optional<int>(1), std::optional<int>(2), std::optional<int>()}) {
    auto drawn = [&](const std::string& name) {
      return lay(Text(name).font(f).lineLimit(lines).frame(300, 60), {364, 382}).list.dump();
    };
    const std::string name = repeated("Chicken breast, grilled ", 50000);
    EXPECT_EQ(drawn(name), drawn(name.substr(0, 1200))) << (lines ? *lines : 0);
  }
}

TEST(Layout, TextIsDrawnWithTheLinesItWasMeasuredWith) {
  // The measurer charges the blank after a word to its line, so "aaaa bbbb cc" measured 50 wide
  // is "aaaa bbbb " / "cc" and chooses 45; wrapped again at 45 it would break after "aaaa" and
  // the drawing would no longer be what was measured. Each parent below hands the text the
  // proposal it was measured with.
  const Font f = Font::custom("F", 10);
  const Text text = Text("aaaa bbbb cc").font(f);
  struct Case {
    const char* name;
    View view;
    CGSize canvas;
  } cases[] = {
      {"in a frame", text.frame(50, 100), {50, 100}},
      {"in a flexible frame, centred", text.multilineTextAlignment(TextAlignment::center).frame(FlexFrame{.maxWidth = 50}), {200, 100}},
      {"beside a fixed view", HStack(VerticalAlignment::top, 0, {text, View(kRed).frame(150, 10)}), {200, 100}},
      {"in a vertical stack", VStack({text, View(kRed).frame(10, 10)}), {50, 100}},
      {"baseline-aligned", HStack(VerticalAlignment::firstTextBaseline, 0, {text, Text("x").font(f)}), {55, 100}},
  };
  for (const auto& c : cases) {
    jusk_test::FixedTextMeasurer m;
    m.chargesLineEndBlank = true;
    DisplayList l = layout(c.view, c.canvas, {}, m);
    std::vector<std::string> got;
    for (const auto& t : texts(l)) got.push_back(t.text);
    got.erase(std::remove(got.begin(), got.end(), "x"), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"aaaa bbbb ", "cc"})) << c.name;
  }
}

TEST(Layout, JoinedTextKeepsEachRunsFontAndColour) {
  Text joined = Text("12").font(Font::custom("SFProDisplay-Bold", 20)).foregroundColor(kRed) +
                Text(" left").font(Font::custom("SFUIDisplay-Regular", 10));
  auto l = lay(joined.foregroundColor(kBlue), {200, 100});
  auto t = texts(l.list);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].font.name, "SFProDisplay-Bold");
  EXPECT_EQ(t[0].color, (RGBA{1, 0, 0, 1}));
  EXPECT_EQ(t[1].font.size, 10);
  EXPECT_EQ(t[1].color, (RGBA{0, 0, 1, 1}));
  // One baseline for the line: the larger font's.
  EXPECT_NEAR(t[0].origin.y, t[1].origin.y, 0.005);
  EXPECT_NEAR(t[1].origin.x - t[0].origin.x, 20, 0.005);
  jusk_test::expectMatchesFile(l.list.dump(), kDir + "joined_text.txt");
}

TEST(Layout, FirstTextBaselineAlignment) {
  auto v = HStack(VerticalAlignment::firstTextBaseline, 0,
                  {Text("Big").font(Font::custom("F", 20)), Text("small").font(Font::custom("F", 10)), Spacer()});
  auto l = lay(v.frame(200, 100), {200, 100});
  auto t = texts(l.list);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_NEAR(t[0].origin.y, t[1].origin.y, 0.005);
}

TEST(Layout, ZStackAlignsEachChild) {
  auto l = lay(ZStack(Alignment::bottomTrailing, {View(kRed).frame(50, 40), View(kGreen).frame(10, 10)}), {100, 100});
  ASSERT_EQ(l.rects.size(), 2u);
  expectRect(l.rects[0], 25, 30, 50, 40);
  expectRect(l.rects[1], 65, 60, 10, 10);
}

TEST(Layout, LinksWidgetURLAndContainerBackground) {
  auto v = VStack(HorizontalAlignment::center, 0, {
                      Link("app://a", View(kRed).frame(50, 20)),
                      Link("app://b", Spacer()),
                  })
               .widgetURL("app://outer")
               .padding(15)
               .containerBackground(View(kBlue));
  jusk_test::FixedTextMeasurer m;
  auto l = layoutWidget(v, WidgetFamily::systemSmall, {}, m);
  EXPECT_EQ(l.size, (CGSize{170, 170}));
  ASSERT_EQ(l.links.size(), 2u);
  EXPECT_EQ(l.links[0].url, "app://a");
  expectRect(l.links[0].rect, 60, 15, 50, 20);
  expectRect(l.links[1].rect, 85, 35, 0, 120);  // a spacer has no width across a vertical stack
  // Each link knows what its label drew: the red box for the first, nothing for the spacer,
  // counted in the widget's commands (after the clip and the background).
  EXPECT_EQ(l.links[0].firstCommand, 2u);
  EXPECT_EQ(l.links[0].endCommand, 3u);
  EXPECT_EQ(l.links[1].firstCommand, 3u);
  EXPECT_EQ(l.links[1].endCommand, 3u);
  auto label = std::get_if<FillPathCommand>(&l.commands[l.links[0].firstCommand]);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->color, (RGBA{1, 0, 0, 1}));
  EXPECT_EQ(l.widgetURL, "app://outer");
  // Clip first, then the background over the whole canvas, content, and the end of the clip.
  ASSERT_GE(l.commands.size(), 4u);
  EXPECT_TRUE(std::holds_alternative<PushClipCommand>(l.commands.front()));
  auto bg = std::get_if<FillPathCommand>(&l.commands[1]);
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->color, (RGBA{0, 0, 1, 1}));
  EXPECT_EQ(rectOf(bg->path), (CGRect{{0, 0}, {170, 170}}));
  EXPECT_TRUE(std::holds_alternative<PopClipCommand>(l.commands.back()));
  jusk_test::expectMatchesFile(l.dump(), kDir + "widget_small.txt");
  EXPECT_EQ(widgetSize(WidgetFamily::systemMedium), (CGSize{364, 170}));
  EXPECT_EQ(widgetSize(WidgetFamily::systemLarge), (CGSize{364, 382}));
}

TEST(Layout, EnvironmentReaderSeesTheFamily) {
  auto v = EnvironmentReader([](const EnvironmentValues& env) -> View {
    return env.widgetFamily == WidgetFamily::systemMedium ? View(kRed) : View(kGreen);
  });
  jusk_test::FixedTextMeasurer m;
  auto l = layoutWidget(v, WidgetFamily::systemMedium, {}, m);
  auto fill = std::get_if<FillPathCommand>(&l.commands[1]);
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->color, (RGBA{1, 0, 0, 1}));
}

TEST(Layout, TimerTextsReadAsAtTheEnvironmentsDate) {
  struct Case {
    double seconds;
    const char* text;
  } cases[] = {{0, "0:00"}, {59.9, "0:59"}, {61, "1:01"}, {3599, "59:59"}, {3600, "1:00:00"},
               {36000 + 62, "10:01:02"}, {-125, "2:05"}, {-3600 * 25, "25:00:00"},
               // Dates of stored records far out of range: held at the end of 64 bits of seconds.
               {1e308, "2562047788015215:30:07"}, {-HUGE_VAL, "2562047788015215:30:07"},
               {9.3e18, "2562047788015215:30:07"}, {std::nan(""), "0:00"}};
  for (const auto& c : cases) EXPECT_EQ(timerText(c.seconds), c.text) << c.seconds;
  EnvironmentValues env;
  env.date = foundation::NSDate(1000);
  auto l = lay(Text(foundation::NSDate(1000 + 3725), Text::DateStyle::timer) + Text(" left"), {200, 50}, env);
  auto t = texts(l.list);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].text, "1:02:05");
  EXPECT_EQ(t[1].text, " left");
}

TEST(Layout, ForEachGroupsBackgroundsAndOverlays) {
  // ForEach and Group children become the stack's own children (with spacing between them).
  std::vector<int> widths{10, 20, 30};
  auto l = lay(HStack(VerticalAlignment::center, 2,
                      {ForEach(widths, [](int w) { return View(kRed).frame(w, 10); }), View(kGreen).frame(5, 5)}),
               {200, 100});
  ASSERT_EQ(l.rects.size(), 4u);
  EXPECT_NEAR(l.rects[1].origin.x - l.rects[0].maxX(), 2, 0.005);
  EXPECT_NEAR(l.rects[3].origin.x - l.rects[2].maxX(), 2, 0.005);
  // A background is drawn first and sized to its view; an overlay last, aligned in it.
  auto d = lay(View(kRed).frame(40, 20).background(Color(0, 0, 1)).overlay(View(kGreen).frame(4, 4), Alignment::topTrailing),
               {100, 100});
  ASSERT_EQ(d.rects.size(), 3u);
  expectRect(d.rects[0], 30, 40, 40, 20);  // blue, behind
  expectRect(d.rects[1], 30, 40, 40, 20);  // red
  expectRect(d.rects[2], 66, 40, 4, 4);    // green, on top at the top-trailing corner
  EXPECT_EQ(std::get<FillPathCommand>(d.list.commands[0]).color, (RGBA{0, 0, 1, 1}));
}
