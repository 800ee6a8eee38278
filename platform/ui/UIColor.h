// The platform colour class, as far as the store's palette uses it: a named colour of a bundle's
// asset catalogue (`colorNamed`, nothing when the catalogue lacks it or cannot give it in both
// appearances), fixed sRGB colours and white. A named colour keeps both appearances;
// `resolvedColor` picks one.
//
// A value; safe from any thread.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/Color.h"

namespace foundation {
class NSBundle;
}

namespace ui {

class UIColor {
 public:
  // `bundlePath` empty: the main bundle.
  static std::optional<UIColor> colorNamed(const std::string& name, const std::string& bundlePath = {});
  static std::optional<UIColor> colorNamed(const std::string& name, const foundation::NSBundle& bundle);
  static UIColor colorWithRed(double red, double green, double blue, double alpha);
  static UIColor whiteColor();

  UIColor(double red, double green, double blue, double alpha);

  RGBA resolvedColor(ColorScheme scheme) const { return scheme == ColorScheme::dark ? dark_ : light_; }
  // Components in light appearance.
  double red() const { return light_.red; }
  double green() const { return light_.green; }
  double blue() const { return light_.blue; }
  double alpha() const { return light_.alpha; }
  // The name it was looked up by, empty for a fixed colour.
  const std::string& name() const { return name_; }
  // The same colour as a view colour.
  Color color() const;

  bool operator==(const UIColor&) const = default;

 private:
  UIColor(std::string name, std::string bundlePath, RGBA light, RGBA dark)
      : name_(std::move(name)), bundlePath_(std::move(bundlePath)), light_(light), dark_(dark) {}
  std::string name_;
  std::string bundlePath_;
  RGBA light_;
  RGBA dark_;
};

}  // namespace ui
