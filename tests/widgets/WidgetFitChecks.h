// How the widget fit test measures and checks a drawing: a measurer that keeps every layout it made,
// and the faults of a drawn text (cut short, broken inside a word, two blanks, over an icon or a
// tap target, outside its ring), one line each.
#pragma once

#include "platform/render/PangoTextMeasurer.h"
#include "platform/ui/Layout.h"
#include "widgetdata/AppLanguage.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace widget_fit {

using namespace ui;
namespace fs = std::filesystem;

// Keeps every text layout it was asked for, so that a drawn text can be traced back to its
// whole source text and to where its lines were broken.
class RecordingMeasurer : public TextMeasurer {
public:
    struct Record {
        std::string source;
        TextLayout result;
    };
    explicit RecordingMeasurer(render::PangoTextMeasurer& inner) : inner_(inner) {}
    TextLayout layout(const std::vector<TextStyleRun>& runs, std::optional<CGFloat> width,
                      std::optional<int> maxLines) override {
        TextLayout result = inner_.layout(runs, width, maxLines);
        std::string source;
        for (const auto& r : runs) source += r.text;
        records.push_back({std::move(source), result});
        return result;
    }
    std::vector<Record> records;

private:
    render::PangoTextMeasurer& inner_;
};

// The code point that starts at `i`, and its length in bytes.
inline char32_t codePointAt(const std::string& s, size_t i, size_t* length = nullptr) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    n = std::min(n, s.size() - i);
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    if (length) *length = n;
    return cp;
}

inline char32_t codePointBefore(const std::string& s, size_t end) {
    size_t i = end;
    while (i > 0 && (static_cast<unsigned char>(s[i - 1]) & 0xC0) == 0x80) --i;
    return i > 0 ? codePointAt(s, i - 1) : 0;
}

// Chinese (and other ideographic text) may break between any two characters.
inline bool isIdeographic(char32_t c) { return c >= 0x2E80 && c <= 0x9FFF; }
inline bool isBreakSpace(char32_t c) { return c == ' ' || c == 0x200B; }
// A compound or a range broken after its hyphen or slash is broken where a reader expects it.
inline bool isBreakAfter(char32_t c) { return c == '-' || c == 0x2010 || c == 0x2013 || c == 0x2014 || c == '/'; }

inline bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }

struct LineBreak {
    std::string line;  // the text of the line before the break
    bool inAmount;     // a number parted from what follows it (its unit, or the rest of a duration or date)
};

// Where a layout broke a line inside a word or an amount, empty when it did neither.
inline std::vector<LineBreak> wordBreaks(const RecordingMeasurer::Record& record) {
    std::vector<LineBreak> breaks;
    const std::string& src = record.source;
    size_t pos = 0;
    for (size_t l = 0; l + 1 < record.result.lines.size(); ++l) {
        std::string line;
        for (const auto& piece : record.result.lines[l].pieces) line += piece.text;
        pos += line.size();
        if (pos >= src.size()) break;
        if (src[pos] == '\n') {  // the text's own line break
            ++pos;
            continue;
        }
        const char32_t before = codePointBefore(src, pos), after = codePointAt(src, pos);
        size_t end = pos;  // the end of the line's last word
        while (end > 0 && isBreakSpace(codePointBefore(src, end))) {
            do --end;
            while (end > 0 && (static_cast<unsigned char>(src[end]) & 0xC0) == 0x80);
        }
        if (end > 0 && isDigit(codePointBefore(src, end))) {
            breaks.push_back({line, true});
            continue;
        }
        if (isBreakSpace(before) || isBreakSpace(after) || isBreakAfter(before) || isIdeographic(before) ||
            isIdeographic(after))
            continue;
        breaks.push_back({line, false});
    }
    return breaks;
}

// Two blanks in a row, where one is meant (a no-break space counts as a blank).
inline bool hasDoubleSpace(const std::string& s) {
    bool blank = false;
    for (size_t i = 0; i < s.size();) {
        size_t length = 1;
        const char32_t c = codePointAt(s, i, &length);
        const bool isBlank = c == ' ' || c == 0xA0 || c == 0x202F;
        if (isBlank && blank) return true;
        blank = isBlank;
        i += length;
    }
    return false;
}

// The source of a drawn text: the latest layout whose pieces are these commands, in order.
inline const RecordingMeasurer::Record* sourceOf(const std::vector<RecordingMeasurer::Record>& records,
                                          const std::vector<const DrawTextCommand*>& drawn, size_t at, size_t* count) {
    for (auto r = records.rbegin(); r != records.rend(); ++r) {
        size_t k = at;
        bool matches = true;
        for (const auto& line : r->result.lines) {
            for (const auto& piece : line.pieces) {
                if (k >= drawn.size() || drawn[k]->text != piece.text) {
                    matches = false;
                    break;
                }
                ++k;
            }
            if (!matches) break;
        }
        if (matches && k > at) {
            *count = k - at;
            return &*r;
        }
    }
    return nullptr;
}

inline bool overlaps(const CGRect& a, const CGRect& b, double tolerance) {
    const double w = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width) - std::max(a.origin.x, b.origin.x);
    const double h = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height) - std::max(a.origin.y, b.origin.y);
    return w > tolerance && h > tolerance;
}

inline std::string describe(const CGRect& r) {
    std::ostringstream s;
    s << "(" << std::round(r.origin.x * 10) / 10 << ", " << std::round(r.origin.y * 10) / 10 << ") "
      << std::round(r.size.width * 10) / 10 << " x " << std::round(r.size.height * 10) / 10;
    return s.str();
}

struct Ring {
    CGPoint center;
    double outer = 0;  // radius of the stroke's outer edge
    double inner = 0;  // radius of the stroke's inner edge: the circle the centre texts stay in
};

// The rings' tracks: full circles stroked with a flat end, the stroke width apart.
inline std::vector<Ring> rings(const DisplayList& list) {
    std::vector<Ring> found;
    for (const auto& c : list.commands) {
        const auto* stroke = std::get_if<StrokePathCommand>(&c);
        if (!stroke || stroke->style.lineCap != LineCap::butt) continue;
        for (const auto& e : stroke->path.elements()) {
            const auto* arc = std::get_if<Path::Arc>(&e);
            if (!arc || std::fabs(arc->endAngle - arc->startAngle) < 2 * std::numbers::pi) continue;
            found.push_back({arc->center, arc->radius + stroke->style.lineWidth / 2,
                             arc->radius - stroke->style.lineWidth / 2});
        }
    }
    return found;
}

// The ink of each letter of a drawn run, placed at the advance of the text before it.
inline std::vector<CGRect> glyphBoxes(const DrawTextCommand& t, render::PangoTextMeasurer& fonts) {
    std::vector<CGRect> boxes;
    for (size_t i = 0; i < t.text.size();) {
        size_t length = 1;
        codePointAt(t.text, i, &length);
        const std::string letter = t.text.substr(i, length);
        CGRect ink = fonts.inkBounds(letter, t.font);
        if (ink.size.width > 0 && ink.size.height > 0) {
            // Measured with the letter, so that blanks just before it count.
            const double x = fonts.layout({{t.text.substr(0, i + length), t.font}}, std::nullopt, std::nullopt).size.width -
                             fonts.layout({{letter, t.font}}, std::nullopt, std::nullopt).size.width;
            ink.origin.x += t.origin.x + x;
            ink.origin.y += t.origin.y;
            boxes.push_back(ink);
        }
        i += length;
    }
    return boxes;
}

// Everything wrong with the texts of one drawing, one line each.
inline std::vector<std::string> fitProblems(const DisplayList& list, const std::vector<RecordingMeasurer::Record>& records,
                                     render::PangoTextMeasurer& fonts) {
    std::vector<std::string> problems;
    std::vector<const DrawTextCommand*> drawn;
    std::vector<size_t> index;
    for (size_t i = 0; i < list.commands.size(); ++i) {
        if (const auto* t = std::get_if<DrawTextCommand>(&list.commands[i])) {
            drawn.push_back(t);
            index.push_back(i);
        }
    }
    for (size_t at = 0; at < drawn.size();) {
        size_t count = 1;
        const auto* record = sourceOf(records, drawn, at, &count);
        if (!record) {
            problems.push_back("\"" + drawn[at]->text + "\" was drawn from no text the layout measured");
        } else {
            if (record->result.truncated) problems.push_back("\"" + record->source + "\" is cut short");
            for (const auto& b : wordBreaks(*record))
                problems.push_back("\"" + record->source + "\" is broken inside " +
                                   (b.inAmount ? "an amount" : "a word") + " after \"" + b.line + "\"");
            if (hasDoubleSpace(record->source)) problems.push_back("\"" + record->source + "\" has a double space");
        }
        at += count;
    }
    const auto circles = rings(list);
    for (size_t k = 0; k < drawn.size(); ++k) {
        const DrawTextCommand& t = *drawn[k];
        if (t.text.find("…") != std::string::npos) problems.push_back("\"" + t.text + "\" ends in an ellipsis");
        CGRect ink = fonts.inkBounds(t.text, t.font);
        if (ink.size.width <= 0 || ink.size.height <= 0) continue;  // blanks leave no ink
        ink.origin.x += t.origin.x;
        ink.origin.y += t.origin.y;
        const std::string what = "\"" + t.text + "\" at " + describe(ink);
        // The run's box is a first test; where it fails, the letters' own boxes decide (a lower-case
        // letter next to a corner leaves that corner of the run's box empty).
        std::optional<std::vector<CGRect>> letters;
        auto letterBoxes = [&]() -> const std::vector<CGRect>& {
            if (!letters) letters = glyphBoxes(t, fonts);
            return *letters;
        };
        auto anyLetter = [&](const std::function<bool(const CGRect&)>& test) {
            if (!test(ink)) return false;
            return std::any_of(letterBoxes().begin(), letterBoxes().end(), test);
        };
        for (const auto& c : list.commands) {
            const auto* image = std::get_if<DrawImageCommand>(&c);
            if (image && anyLetter([&](const CGRect& r) { return overlaps(r, image->rect, 0.25); }))
                problems.push_back(what + " overlaps the image " + image->name + " at " + describe(image->rect));
        }
        for (const auto& link : list.links) {
            const bool label = index[k] >= link.firstCommand && index[k] < link.endCommand;
            if (!label && anyLetter([&](const CGRect& r) { return overlaps(r, link.rect, 0.25); }))
                problems.push_back(what + " overlaps the link " + link.url + " at " + describe(link.rect));
        }
        const CGPoint mid{ink.origin.x + ink.size.width / 2, ink.origin.y + ink.size.height / 2};
        for (const auto& ring : circles) {
            if (std::hypot(mid.x - ring.center.x, mid.y - ring.center.y) >= ring.outer) continue;  // not its ring
            auto reach = [&](const CGRect& r) {
                double farthest = 0;
                for (double x : {r.origin.x, r.origin.x + r.size.width})
                    for (double y : {r.origin.y, r.origin.y + r.size.height})
                        farthest = std::max(farthest, std::hypot(x - ring.center.x, y - ring.center.y));
                return farthest;
            };
            double farthest = reach(ink);
            if (farthest > ring.inner + 0.25) {
                farthest = 0;
                for (const auto& r : letterBoxes()) farthest = std::max(farthest, reach(r));
            }
            if (farthest > ring.inner + 0.25) {
                std::ostringstream s;
                s << what << " leaves the inner circle of its ring (radius " << std::round(ring.inner * 10) / 10
                  << ", reaches " << std::round(farthest * 10) / 10 << ")";
                problems.push_back(s.str());
            }
        }
    }
    return problems;
}

inline std::vector<std::string> appLanguages() {
    std::vector<std::string> codes;
    for (AppLanguage language : AppLanguage::allCases()) codes.push_back(language.code());
    return codes;
}

}  // namespace widget_fit
