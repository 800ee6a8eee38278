// Fonts by name and point size, as the views ask for them (`Font::custom("SFUIDisplay-Heavy", 16)`).
// Which file draws a name is the render layer's business (its font configuration); the view layer
// only carries the name and the size. Values.
#pragma once

#include <string>

namespace ui {

struct Font {
  std::string name;
  double size = 17;

  static Font custom(std::string name, double size) { return Font{std::move(name), size}; }
  // The font of texts that set none.
  static Font body() { return Font{"SFUIDisplay-Regular", 17}; }

  bool operator==(const Font&) const = default;
};

}  // namespace ui
