// Text measurement, behind an interface so that the view layer never depends on a font engine.
// The render layer implements it with pango (`render::PangoTextMeasurer`); tests may use any
// deterministic implementation.
//
// `layout` breaks styled runs into lines no wider than `width` (when given; otherwise only at
// the text's own line breaks) and keeps at most `maxLines` lines (when given); a text cut short
// ends its last kept line with "…". Lines are returned top to bottom with pieces left to right,
// each piece positioned relative to the start of its line; horizontal alignment is the caller's.
// An implementation may be called from one thread at a time.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace ui {

struct TextStyleRun {
  std::string text;  // UTF-8; "\n" breaks a line
  Font font;
};

struct TextPiece {
  size_t run = 0;     // index of the styled run it comes from
  std::string text;   // the part of that run on this line (may end in "…")
  CGFloat x = 0;      // from the start of the line
  CGFloat width = 0;
};

struct TextLine {
  std::vector<TextPiece> pieces;
  CGFloat width = 0;
  CGFloat top = 0;       // from the top of the text
  CGFloat height = 0;
  CGFloat baseline = 0;  // from the top of the text
};

struct TextLayout {
  std::vector<TextLine> lines;
  CGSize size;           // width of the widest line, height of all lines
  bool truncated = false;
};

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual TextLayout layout(const std::vector<TextStyleRun>& runs, std::optional<CGFloat> width,
                            std::optional<int> maxLines) = 0;
};

}  // namespace ui
