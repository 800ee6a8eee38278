// Text measurement with pango on the bundle's fonts (FontConfiguration): implements the view
// layer's TextMeasurer. Lines break between words (inside a word when one does not fit), a text
// cut by its line limit ends in "…". Remembers the layouts it made, so measuring the same text
// again during a layout pass is cheap.
//
// One instance per thread.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/render/Owners.h"
#include "platform/ui/TextMeasurer.h"

namespace render {

class FontConfiguration;

class PangoTextMeasurer : public ui::TextMeasurer {
 public:
  PangoTextMeasurer();  // on FontConfiguration::shared()
  explicit PangoTextMeasurer(const FontConfiguration& fonts);
  ~PangoTextMeasurer() override;
  PangoTextMeasurer(const PangoTextMeasurer&) = delete;
  PangoTextMeasurer& operator=(const PangoTextMeasurer&) = delete;

  ui::TextLayout layout(const std::vector<ui::TextStyleRun>& runs, std::optional<ui::CGFloat> width,
                        std::optional<int> maxLines) override;

  // How many characters of the last texts measured had no glyph in their font (0 when every
  // character was found; a fallback-free configuration shows missing glyphs as boxes).
  int unknownGlyphs() const { return unknownGlyphs_; }

  // Where the glyphs of one line of `text` in `font` leave ink, relative to the left end of its
  // baseline (y grows downwards). Smaller than the line's box: what two drawings must not share.
  ui::CGRect inkBounds(const std::string& text, const ui::Font& font);

 private:
  Owned<PangoContext> context_;
  std::map<std::string, ui::TextLayout> cache_;
  int unknownGlyphs_ = 0;
};

}  // namespace render
