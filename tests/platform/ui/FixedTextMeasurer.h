// A font-free text measurer for layout tests: every character advances half the font size, a
// line is 1.25 x the largest font size on it high, with the baseline one font size below its top.
// Breaks after blanks when it can, else inside a word; cuts with "…". With `chargesLineEndBlank`
// the blank after a word must fit on the line too, as some font engines count it: such a
// measurer breaks a line of exactly the width it reported one word early.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/TextMeasurer.h"

namespace jusk_test {

class FixedTextMeasurer : public ui::TextMeasurer {
 public:
  int calls = 0;
  bool chargesLineEndBlank = false;

  ui::TextLayout layout(const std::vector<ui::TextStyleRun>& runs, std::optional<ui::CGFloat> width,
                        std::optional<int> maxLines) override {
    ++calls;
    std::vector<std::vector<Ch>> lines = breakLines(runs, width);
    ui::TextLayout out;
    if (cutToMaxLines(lines, runs, width, maxLines)) out.truncated = true;
    placeLines(lines, runs, out);
    return out;
  }

 private:
  // One character: its UTF-8 bytes, the run it comes from and its advance.
  struct Ch {
    std::string bytes;
    size_t run;
    double advance;
  };

  static double widthOf(const std::vector<Ch>& line, bool trimTrailingBlanks) {
    size_t n = line.size();
    if (trimTrailingBlanks)
      while (n > 0 && line[n - 1].bytes == " ") --n;
    double w = 0;
    for (size_t i = 0; i < n; ++i) w += line[i].advance;
    return w;
  }

  // The characters of the runs in lines: at each newline, and where the next character would not fit.
  std::vector<std::vector<Ch>> breakLines(const std::vector<ui::TextStyleRun>& runs,
                                          std::optional<ui::CGFloat> width) const {
    std::vector<std::vector<Ch>> lines(1);
    for (size_t r = 0; r < runs.size(); ++r) {
      const std::string& s = runs[r].text;
      for (size_t i = 0; i < s.size();) {
        size_t len = 1;
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0xF0) len = 4;
        else if (c >= 0xE0) len = 3;
        else if (c >= 0xC0) len = 2;
        std::string bytes = s.substr(i, len);
        i += len;
        if (bytes == "\n") {
          lines.emplace_back();
          continue;
        }
        Ch ch{bytes, r, runs[r].font.size / 2};
        auto& line = lines.back();
        const bool blank = bytes == " ";
        const bool hasBlank = std::any_of(line.begin(), line.end(), [](const Ch& c) { return c.bytes == " "; });
        const bool overflows =
            width && !line.empty() &&
            (blank ? chargesLineEndBlank && hasBlank && widthOf(line, false) + ch.advance > *width + 1e-9
                   : widthOf(line, true) + ch.advance > *width + 1e-9);
        if (overflows) {
          // Break after the last blank of the line, or here when the line has none.
          size_t cut = line.size();
          for (size_t k = line.size(); k > 0; --k) {
            if (line[k - 1].bytes == " ") {
              cut = k;
              break;
            }
          }
          std::vector<Ch> rest(line.begin() + static_cast<long>(cut), line.end());
          line.erase(line.begin() + static_cast<long>(cut), line.end());
          lines.push_back(rest);
        }
        lines.back().push_back(ch);
      }
    }
    return lines;
  }

  // Keeps the first `maxLines` lines, the last cut with "…"; true when lines were dropped.
  static bool cutToMaxLines(std::vector<std::vector<Ch>>& lines, const std::vector<ui::TextStyleRun>& runs,
                            std::optional<ui::CGFloat> width, std::optional<int> maxLines) {
    if (!(maxLines && *maxLines > 0 && static_cast<int>(lines.size()) > *maxLines)) return false;
    lines.resize(static_cast<size_t>(*maxLines));
    auto& last = lines.back();
    size_t run = last.empty() ? runs.size() - 1 : last.back().run;
    Ch ellipsis{"…", run, runs.empty() ? 0 : runs[run].font.size / 2};
    while (!last.empty() && width && widthOf(last, true) + ellipsis.advance > *width + 1e-9) last.pop_back();
    while (!last.empty() && last.back().bytes == " ") last.pop_back();
    if (!runs.empty()) last.push_back(ellipsis);
    return true;
  }

  // The lines one below the other, each as pieces of one run; the size is that of them all.
  static void placeLines(const std::vector<std::vector<Ch>>& lines, const std::vector<ui::TextStyleRun>& runs,
                         ui::TextLayout& out) {
    double top = 0;
    for (const auto& line : lines) {
      ui::TextLine tl;
      double size = 0;
      for (const auto& ch : line) size = std::max(size, runs[ch.run].font.size);
      if (size == 0 && !runs.empty()) size = runs.front().font.size;
      tl.top = top;
      tl.height = size * 1.25;
      tl.baseline = top + size;
      tl.width = widthOf(line, true);
      double x = 0;
      for (const auto& ch : line) {
        if (tl.pieces.empty() || tl.pieces.back().run != ch.run) tl.pieces.push_back({ch.run, "", x, 0});
        tl.pieces.back().text += ch.bytes;
        tl.pieces.back().width += ch.advance;
        x += ch.advance;
      }
      top += tl.height;
      out.size.width = std::max(out.size.width, tl.width);
      out.lines.push_back(tl);
    }
    out.size.height = top;
  }
};

}  // namespace jusk_test
