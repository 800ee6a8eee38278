// Colours of the view layer.
//
// A `Color` is a description, resolved only when a view is drawn: a named colour of a bundle's
// asset catalogue (`Color("Text", bundle)`), which has a light and a dark appearance, or a fixed
// colour (`Color::red`, `Color::clear`, `Color(r, g, b)`), each with an opacity multiplier
// (`.opacity(0.2)`). `resolve` turns it into sRGB components for one appearance; a name that the
// catalogue does not have, or has without a usable colour for that appearance, resolves to
// nothing (the view draws nothing in that colour) and is logged once per process, as the device
// does.
//
// Values; safe to copy and resolve from any thread.
#pragma once

#include <optional>
#include <string>

namespace foundation {
class NSBundle;
}

namespace ui {

enum class ColorScheme { light, dark };

// sRGB components with straight (not premultiplied) alpha, each 0...1.
struct RGBA {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;
  bool operator==(const RGBA&) const = default;
};

class Color {
 public:
  // A fixed sRGB colour.
  Color(double red, double green, double blue, double opacity = 1.0);
  // A fixed colour that looks different in dark appearance.
  Color(RGBA light, RGBA dark);
  // The colour named `name` in the asset catalogue of the bundle at `bundlePath`; an empty path
  // means the main bundle (the directory of the running program).
  explicit Color(std::string name, std::string bundlePath = {});
  Color(std::string name, const foundation::NSBundle& bundle);

  static const Color red;
  static const Color clear;
  static const Color white;
  static const Color black;
  static const Color primary;  // black in light appearance, white in dark

  Color opacity(double value) const;

  std::optional<RGBA> resolve(ColorScheme scheme) const;

  // Description for dumps and logs: the name (with opacity) or the components.
  std::string description() const;

  bool operator==(const Color&) const = default;

 private:
  Color() = default;
  std::string name_;
  std::string bundlePath_;
  RGBA light_;
  RGBA dark_;
  double opacity_ = 1.0;
};

}  // namespace ui
