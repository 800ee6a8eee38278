#include "platform/render/PangoTextMeasurer.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <pango/pangocairo.h>

#include "platform/render/FontConfiguration.h"

namespace render {
namespace {

constexpr size_t kCacheLimit = 4096;
constexpr double kUnlimitedWidth = 1e6;  // points; for cutting lines without a width

Owned<PangoFontDescription> describe(const ui::Font& font) {
  Owned<PangoFontDescription> desc(pango_font_description_new());
  pango_font_description_set_family(desc.get(), font.name.c_str());
  pango_font_description_set_absolute_size(desc.get(), font.size * PANGO_SCALE);
  return desc;
}

// A layout of one line of `text` in `font`.
Owned<PangoLayout> lineLayout(PangoContext* context, const std::string& text, const ui::Font& font) {
  Owned<PangoLayout> layout(pango_layout_new(context));
  pango_layout_set_font_description(layout.get(), describe(font).get());
  pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
  return layout;
}

double points(int pangoUnits) { return static_cast<double>(pangoUnits) / PANGO_SCALE; }

// What a layout is remembered by: the runs' fonts and texts, the wrap width and the line limit.
std::string cacheKey(const std::vector<ui::TextStyleRun>& runs, bool wraps, double wrapWidth, std::optional<int> maxLines) {
  std::string key;
  for (const auto& run : runs) {
    key += run.font.name + '\x1f' + std::to_string(run.font.size) + '\x1f' + run.text + '\x1e';
  }
  key += wraps ? std::to_string(wrapWidth) : "-";
  key += '|' + (maxLines ? std::to_string(*maxLines) : "-");
  return key;
}

// Gives `layout` the runs' texts, each in its font; `text` is the whole text and `runStart` where
// each run begins in it.
void setRuns(PangoLayout* layout, const std::vector<ui::TextStyleRun>& runs, std::string& text,
             std::vector<size_t>& runStart) {
  const Owned<PangoAttrList> attrs(pango_attr_list_new());
  for (const auto& run : runs) {
    runStart.push_back(text.size());
    const size_t start = text.size();
    text += run.text;
    PangoAttribute* attr = pango_attr_font_desc_new(describe(run.font).get());
    attr->start_index = static_cast<guint>(start);
    attr->end_index = static_cast<guint>(text.size());
    pango_attr_list_insert(attrs.get(), attr);  // the list owns it from here
  }
  // An empty text still has the height of a line of its font.
  if (!runs.empty()) pango_layout_set_font_description(layout, describe(runs.front().font).get());
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  pango_layout_set_attributes(layout, attrs.get());
}

// Where `layout` breaks its lines and how many it keeps before it ends in "…".
void setLimits(PangoLayout* layout, bool wraps, double wrapWidth, std::optional<int> maxLines) {
  if (wraps || maxLines) {
    // Pango units are ints: an unbounded (or not-a-number) width means no wrap width worth the name.
    const double units = std::floor(wrapWidth * PANGO_SCALE);
    pango_layout_set_width(layout, units >= 1 && units < INT_MAX ? static_cast<int>(units)
                                   : units >= INT_MAX          ? INT_MAX
                                                               : 1);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  if (maxLines && *maxLines > 0) {
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    pango_layout_set_height(layout, -*maxLines);
  }
}

// The line at `it`: its box and its pieces, one per run it shows (its width counts every blank).
ui::TextLine lineAt(PangoLayoutIter* it, const std::string& text, const std::vector<size_t>& runStart) {
  PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
  PangoRectangle logical;
  pango_layout_iter_get_line_extents(it, nullptr, &logical);
  ui::TextLine tl;
  tl.top = points(logical.y);
  tl.height = points(logical.height);
  tl.baseline = points(pango_layout_iter_get_baseline(it));
  double x = 0;
  for (GSList* l = line->runs; l; l = l->next) {
    auto* glyphs = static_cast<PangoGlyphItem*>(l->data);
    PangoItem* item = glyphs->item;
    const double w = points(pango_glyph_string_get_width(glyphs->glyphs));
    const bool ellipsis = item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS;
    std::string piece = ellipsis ? std::string("…") : text.substr(static_cast<size_t>(item->offset), static_cast<size_t>(item->length));
    size_t run = static_cast<size_t>(std::upper_bound(runStart.begin(), runStart.end(), static_cast<size_t>(item->offset)) -
                                     runStart.begin());
    run = run == 0 ? 0 : run - 1;
    if (!tl.pieces.empty() && tl.pieces.back().run == run) {
      tl.pieces.back().text += piece;
      tl.pieces.back().width += w;
    } else {
      tl.pieces.push_back({run, piece, x, w});
    }
    x += w;
  }
  tl.width = x;
  return tl;
}

// The width of the blanks at the end of `line`, in the font of its last run.
double trailingBlanksWidth(PangoContext* context, const ui::TextLine& line, const std::vector<ui::TextStyleRun>& runs) {
  if (line.pieces.empty()) return 0;
  const auto& last = line.pieces.back();
  size_t blanks = last.text.size() - std::min(last.text.size(), last.text.find_last_not_of(' ') + 1);
  if (blanks == 0 || last.run >= runs.size()) return 0;
  const Owned<PangoLayout> probe = lineLayout(context, std::string(blanks, ' '), runs[last.run].font);
  int pw = 0, ph = 0;
  pango_layout_get_size(probe.get(), &pw, &ph);
  return points(pw);
}

}  // namespace

PangoTextMeasurer::PangoTextMeasurer() : PangoTextMeasurer(FontConfiguration::shared()) {}

PangoTextMeasurer::PangoTextMeasurer(const FontConfiguration& fonts) : context_(fonts.createContext()) {}

PangoTextMeasurer::~PangoTextMeasurer() = default;

ui::TextLayout PangoTextMeasurer::layout(const std::vector<ui::TextStyleRun>& runs, std::optional<ui::CGFloat> width,
                                         std::optional<int> maxLines) {
  // A width that is unbounded (or not a number) does not wrap.
  const bool wraps = width.has_value() && *width < kUnlimitedWidth;
  const double wrapWidth = wraps ? std::max(0.0, *width) : kUnlimitedWidth;
  std::string key = cacheKey(runs, wraps, wrapWidth, maxLines);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;

  const Owned<PangoLayout> owned(pango_layout_new(context_.get()));
  PangoLayout* layout = owned.get();
  std::string text;
  std::vector<size_t> runStart;
  setRuns(layout, runs, text, runStart);
  setLimits(layout, wraps, wrapWidth, maxLines);
  unknownGlyphs_ = pango_layout_get_unknown_glyphs_count(layout);

  ui::TextLayout out;
  out.truncated = pango_layout_is_ellipsized(layout);
  const Owned<PangoLayoutIter> lines(pango_layout_get_iter(layout));
  PangoLayoutIter* it = lines.get();
  do {
    if (maxLines && *maxLines > 0 && static_cast<int>(out.lines.size()) >= *maxLines) {
      out.truncated = true;  // lines of later paragraphs
      break;
    }
    ui::TextLine tl = lineAt(it, text, runStart);
    // Blanks at the end of a broken line do not count for its width (nor for alignment).
    tl.width = std::max(0.0, tl.width - trailingBlanksWidth(context_.get(), tl, runs));
    out.size.width = std::max(out.size.width, tl.width);
    out.size.height = tl.top + tl.height;
    out.lines.push_back(std::move(tl));
  } while (pango_layout_iter_next_line(it));

  if (cache_.size() >= kCacheLimit) cache_.clear();
  cache_.emplace(std::move(key), out);
  return out;
}

ui::CGRect PangoTextMeasurer::inkBounds(const std::string& text, const ui::Font& font) {
  const Owned<PangoLayout> layout = lineLayout(context_.get(), text, font);
  PangoRectangle ink;
  pango_layout_get_extents(layout.get(), &ink, nullptr);
  const double baseline = points(pango_layout_get_baseline(layout.get()));
  return {{points(ink.x), points(ink.y) - baseline}, {points(ink.width), points(ink.height)}};
}

}  // namespace render
