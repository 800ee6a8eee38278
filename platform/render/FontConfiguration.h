// The fonts of the drawings: the bundle's font configuration (`fonts/fonts.conf`, which maps the
// four font names of the views to Inter and Inter Display at their weights) loaded into a
// fontconfig configuration of its own and a pango font map built on it, with fixed font options
// (grey antialiasing, no hinting, unrounded glyph positions) so that output is stable.
//
// `FontConfiguration::shared()` loads once per process (thread-safe) from the main bundle; when
// the bundle has no font configuration the process's default fontconfig setup is used and that
// is logged once. The font map is shared; pango contexts made from it belong to one thread.
#pragma once

#include <optional>
#include <string>

#include "platform/render/Owners.h"


namespace render {

class FontConfiguration {
 public:
  static FontConfiguration& shared();
  // A configuration read from `confFile` (tests).
  explicit FontConfiguration(const std::string& confFile);
  FontConfiguration(const FontConfiguration&) = delete;
  FontConfiguration& operator=(const FontConfiguration&) = delete;

  bool loaded() const { return config_ != nullptr; }
  PangoFontMap* fontMap() const { return fontMap_.get(); }
  // A new context on the shared font map with the fixed font options.
  Owned<PangoContext> createContext() const;
  // The file that draws the font `name` (e.g. "SFUIDisplay-Heavy"), as pango would choose it.
  std::optional<std::string> fileForFontName(const std::string& name) const;

 private:
  Owned<FcConfig> config_;
  Owned<PangoFontMap> fontMap_;  // uses config_: declared after it, so released before it
};

}  // namespace render
