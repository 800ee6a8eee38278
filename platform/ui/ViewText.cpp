// Text: runs of their own font and colour, live timers, line limits and alignment.
#include "platform/ui/ViewNodes.h"

#include "platform/foundation/GraphemeClusters.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>

namespace ui {
namespace {

using namespace viewdetail;

// What a text can ever show (Text::maxGraphemesPerLine on each of at most Text::maxLines lines):
// a name of a million characters shows the same few dozen as its first few hundred.
size_t graphemeBudget(const std::optional<int>& lineLimit) {
  int lines = lineLimit && *lineLimit > 0 ? std::min(*lineLimit, Text::maxLines) : Text::maxLines;
  return Text::maxGraphemesPerLine * static_cast<size_t>(lines);
}

std::string runString(const Text::Run& run, const EnvironmentValues& env) {
  if (run.timerDate) return timerText(run.timerDate->timeIntervalSinceDate(env.date));
  return run.string;
}

class TextNode final : public ViewNode {
 public:
  explicit TextNode(std::vector<Text::Run> runs) : runs_(std::move(runs)) {}

  void place(CGRect frame, ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    if (!ctx.out) return;
    const Fitted fitted = fit(p, env, ctx);
    const TextLayout& layout = fitted.layout;
    for (const auto& line : layout.lines) {
      CGFloat dx = 0;
      switch (env.multilineTextAlignment) {
        case TextAlignment::leading: break;
        case TextAlignment::center: dx = (frame.size.width - line.width) / 2; break;
        case TextAlignment::trailing: dx = frame.size.width - line.width; break;
      }
      for (const auto& piece : line.pieces) {
        if (piece.run >= runs_.size() || piece.text.empty()) continue;
        const auto& run = runs_[piece.run];
        bool ok = false;
        RGBA color = resolvedForeground(env, run.color, ok);
        if (!ok) continue;
        ctx.out->commands.push_back(DrawTextCommand{
            {frame.origin.x + dx + piece.x, frame.origin.y + line.baseline},
            piece.text, scaled(run.font.value_or(env.font), fitted.scale), color, piece.width});
      }
    }
  }

  std::optional<CGFloat> baseline(CGSize, ProposedViewSize p, bool first, const EnvironmentValues& env,
                                  LayoutContext& ctx) const override {
    const TextLayout layout = fit(p, env, ctx).layout;
    if (layout.lines.empty()) return std::nullopt;
    return first ? layout.lines.front().baseline : layout.lines.back().baseline;
  }

 protected:
  CGSize measure(ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    return fit(p, env, ctx).layout.size;
  }

 private:
  // The runs as they are laid out: at most graphemeBudget characters in all, cut between two
  // characters; a run kept whole uses up as many characters as it has bytes (never fewer than its
  // characters), a run that was cut all of them.
  std::vector<TextStyleRun> styledRuns(const EnvironmentValues& env) const {
    std::vector<TextStyleRun> styled;
    size_t budget = graphemeBudget(env.lineLimit);
    for (const auto& run : runs_) {
      // A timer's text is made for the moment; any other run's is cut where it is kept, so that
      // only what can be shown is copied.
      const std::string timer = run.timerDate ? runString(run, env) : std::string();
      const std::string_view whole = run.timerDate ? std::string_view(timer) : std::string_view(run.string);
      const std::string_view kept = foundation::prefixOfGraphemeClusters(whole, budget);
      budget = kept.size() == whole.size() ? budget - std::min(budget, kept.size()) : 0;
      styled.push_back({std::string(kept), run.font.value_or(env.font)});
    }
    return styled;
  }

  static int linesFitting(const TextLayout& layout, CGFloat height) {
    int fit = 0;
    for (const auto& line : layout.lines) {
      if (line.top + line.height > height + 0.01) break;
      ++fit;
    }
    return std::max(1, fit);
  }

  static Font scaled(Font font, double scale) {
    font.size *= scale;
    return font;
  }

  // The lines for a proposal at one scale of the fonts: wrapped to the proposed width, and as
  // many as the proposed height holds. Drawing repeats the measurement with the same proposal
  // rather than wrapping again at the width the text chose: a font engine may count the blank at
  // the end of a broken line against the width, so a second wrap at the narrower chosen width
  // can break a line earlier and cut the text short.
  TextLayout fitAt(std::vector<TextStyleRun> styled, double scale, ProposedViewSize p, const EnvironmentValues& env,
                   LayoutContext& ctx) const {
    if (scale != 1)
      for (auto& run : styled) run.font = scaled(run.font, scale);
    std::optional<CGFloat> width;
    if (p.width && std::isfinite(*p.width)) width = std::max(0.0, *p.width);
    TextLayout layout = ctx.measurer.layout(styled, width, env.lineLimit);
    if (p.height && std::isfinite(*p.height) && layout.lines.size() > 1 && layout.size.height > *p.height + 0.01) {
      layout = ctx.measurer.layout(styled, width, linesFitting(layout, *p.height));
    }
    return layout;
  }

  struct Fitted {
    TextLayout layout;
    double scale = 1;
  };

  // A text that would be cut short and may shrink takes the largest scale, to within a 256th
  // of its range, at which it is whole; one that is cut even at its smallest is cut there.
  Fitted fit(ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx) const {
    const auto styled = styledRuns(env);
    Fitted best{fitAt(styled, 1, p, env, ctx), 1};
    if (!best.layout.truncated || !(env.minimumScaleFactor < 1)) return best;
    double low = env.minimumScaleFactor, high = 1;
    best = {fitAt(styled, low, p, env, ctx), low};
    if (best.layout.truncated) return best;
    for (int step = 0; step < 8; ++step) {
      const double middle = (low + high) / 2;
      TextLayout layout = fitAt(styled, middle, p, env, ctx);
      if (layout.truncated) {
        high = middle;
      } else {
        best = {std::move(layout), middle};
        low = middle;
      }
    }
    return best;
  }

  std::vector<Text::Run> runs_;
};

}  // namespace

std::string timerText(double seconds) {
  // The dates come from stored records: a span past what 64 bits of seconds hold (or not a number)
  // is held at the range's end (0 for not-a-number) instead of converted out of range.
  const double whole = std::floor(std::abs(seconds));
  const long long total = std::isnan(whole) ? 0
                          : whole >= 9.2233720368547758e18 ? std::numeric_limits<long long>::max()
                                                            : static_cast<long long>(whole);
  long long h = total / 3600, m = (total % 3600) / 60, s = total % 60;
  char buf[48];
  if (h > 0) {
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", h, m, s);
  } else {
    std::snprintf(buf, sizeof buf, "%lld:%02lld", m, s);
  }
  return buf;
}

Text::Text(std::string string) : runs_{Run{std::move(string), std::nullopt, std::nullopt, std::nullopt}} { rebuild(); }
Text::Text(const char* string) : Text(std::string(string)) {}
Text::Text(const foundation::NSDate& date, DateStyle) : runs_{Run{{}, date, std::nullopt, std::nullopt}} { rebuild(); }
Text::Text(std::vector<Run> runs) : runs_(std::move(runs)) { rebuild(); }

void Text::rebuild() { node_ = std::make_shared<const TextNode>(runs_); }

Text Text::font(const Font& font) const {
  auto runs = runs_;
  for (auto& r : runs)
    if (!r.font) r.font = font;
  return Text(std::move(runs));
}

Text Text::foregroundColor(const Color& color) const {
  auto runs = runs_;
  for (auto& r : runs)
    if (!r.color) r.color = color;
  return Text(std::move(runs));
}

Text operator+(const Text& a, const Text& b) {
  auto runs = a.runs_;
  runs.insert(runs.end(), b.runs_.begin(), b.runs_.end());
  return Text(std::move(runs));
}

}  // namespace ui
