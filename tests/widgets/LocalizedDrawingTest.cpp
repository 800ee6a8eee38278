// Drawings in every app language with the real fonts: what a translation or a font can break
// (a line too wide for its place, a character without a glyph), which the font-free measurer of
// the other view tests cannot show.
#include "widgets/FoodViews.h"

#include "platform/foundation/NSBundle.h"
#include "platform/render/CairoPlayer.h"
#include "platform/render/PangoTextMeasurer.h"
#include "platform/ui/Layout.h"
#include "widgetdata/AppLanguage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace ui;

namespace {

std::vector<std::string> appLanguages() {
    std::vector<std::string> codes;
    for (AppLanguage language : AppLanguage::allCases()) codes.push_back(language.code());
    return codes;
}

struct Ink {
    double coverage = 0;  // summed alpha, in pixels
    int coloured = 0;     // pixels whose red, green and blue differ clearly
};

// What a text leaves on a transparent canvas, drawn black at twice the point size.
Ink inkOf(const Text& text, render::PangoTextMeasurer& m) {
    DisplayList l = layout(text.foregroundColor(Color(0, 0, 0)), {120, 40}, {}, m);
    render::Bitmap b = render::rasterize(l, 2);
    Ink ink;
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) {
            const unsigned char* px = &b.data[static_cast<size_t>(y) * b.stride + static_cast<size_t>(x) * 4];
            ink.coverage += px[3] / 255.0;
            if (std::max({px[0], px[1], px[2]}) - std::min({px[0], px[1], px[2]}) > 40) ++ink.coloured;
        }
    }
    return ink;
}

DisplayList draw(const View& v, WidgetFamily family, render::PangoTextMeasurer& m) {
    EnvironmentValues env;
    env.widgetFamily = family;
    return layout(v, widgetSize(family), env, m);
}

}  // namespace

// The empty-list note is drawn at its own width (only its own line breaks count), so each line
// must fit beside the medium widget's icon column, whose links must stay on the widget.
TEST(LocalizedDrawing, EmptyFoodListNotesFitInEveryLanguage) {
    const auto languages = appLanguages();
    ASSERT_FALSE(languages.empty());
    render::PangoTextMeasurer m;
    const std::string emoji = "🥩 🍗 🍖 🥓";
    for (const auto& code : languages) {
        foundation::NSBundle table(foundation::NSBundle::mainBundle()->bundlePath() / (code + ".lproj"));
        for (const char* key : {"favoriteFoodNote", "recentFoodsNote"}) {
            const std::string note = table.localizedStringForKey(key, std::nullopt, std::nullopt);
            ASSERT_NE(note, key) << code;
            FoodSmallView medium(FoodWidgetData{}, true);
            medium.foods.clear();
            medium.emptyText = note + "\n\n" + emoji;
            DisplayList l = draw(medium, WidgetFamily::systemMedium, m);
            ASSERT_EQ(l.links.size(), 3u) << code << " " << key;
            double iconColumn = widgetSize(WidgetFamily::systemMedium).width;
            for (const auto& link : l.links) {
                iconColumn = std::min(iconColumn, link.rect.origin.x - 16);
                EXPECT_LE(link.rect.origin.x + link.rect.size.width, widgetSize(WidgetFamily::systemMedium).width)
                    << code << " " << key << ": " << link.url;
            }
            int lines = 0;
            for (const auto& c : l.commands) {
                const auto* t = std::get_if<DrawTextCommand>(&c);
                if (!t) continue;
                ++lines;
                EXPECT_GE(t->origin.x, 0) << code << " " << key << ": " << t->text;
                EXPECT_LE(t->origin.x + t->width, iconColumn - 1) << code << " " << key << ": " << t->text;
            }
            EXPECT_GE(lines, 3) << code << " " << key;  // the note on two lines or more, then the emoji
        }
    }
}

// The emoji row under the note has glyphs of its own, measured at the text's size.
TEST(LocalizedDrawing, EmojiRowDrawsWithGlyphsAtTheTextSize) {
    for (const char* emoji : {"🥑 🥚 🥓 🧀", "🥩 🍗 🍖 🥓"}) {
        render::PangoTextMeasurer m;
        TextLayout row = m.layout({{emoji, Font::custom("SFUIDisplay-Regular", 12)}}, std::nullopt, std::nullopt);
        EXPECT_EQ(m.unknownGlyphs(), 0) << emoji;
        ASSERT_EQ(row.lines.size(), 1u);
        // Four emoji about a text size wide each, with three blanks: nowhere near the bitmaps' own size.
        EXPECT_GT(row.size.width, 4 * 12 * 0.8) << emoji;
        EXPECT_LT(row.size.width, 4 * 12 * 1.6 + 3 * 6) << emoji;
        EXPECT_LT(row.size.height, 12 * 2.0) << emoji;
    }
}

// Emoji keep their own colours whatever the text colour; letters, digits and Chinese drawn in
// black stay grey.
TEST(LocalizedDrawing, EmojiKeepTheirColours) {
    render::PangoTextMeasurer m;
    const Ink plain = inkOf(Text("Egg 12 断食").font(Font::custom("SFUIDisplay-Regular", 12)), m);
    EXPECT_GT(plain.coverage, 50);
    EXPECT_EQ(plain.coloured, 0);
    EXPECT_GT(inkOf(Text("🥑 🥚").font(Font::custom("SFUIDisplay-Regular", 12)), m).coloured, 100);
}
