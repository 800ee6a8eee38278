#include "platform/ui/Color.h"

#include <cstdio>

#include "platform/foundation/NSBundle.h"
#include "platform/ui/AssetCatalog.h"

namespace ui {

Color::Color(double red, double green, double blue, double opacity)
    : light_{red, green, blue, 1.0}, dark_{red, green, blue, 1.0}, opacity_(opacity) {}

Color::Color(RGBA light, RGBA dark) : light_(light), dark_(dark) {}

Color::Color(std::string name, std::string bundlePath)
    : name_(std::move(name)), bundlePath_(std::move(bundlePath)) {}

// The platform's standard red differs slightly between appearances.
Color::Color(std::string name, const foundation::NSBundle& bundle)
    : name_(std::move(name)), bundlePath_(bundle.bundlePath().string()) {}

const Color Color::red{RGBA{1.0, 59.0 / 255, 48.0 / 255, 1}, RGBA{1.0, 69.0 / 255, 58.0 / 255, 1}};
const Color Color::clear{RGBA{0, 0, 0, 0}, RGBA{0, 0, 0, 0}};
const Color Color::white{1, 1, 1};
const Color Color::black{0, 0, 0};
const Color Color::primary{RGBA{0, 0, 0, 1}, RGBA{1, 1, 1, 1}};

Color Color::opacity(double value) const {
  Color c = *this;
  c.opacity_ *= value;
  return c;
}

std::optional<RGBA> Color::resolve(ColorScheme scheme) const {
  RGBA rgba;
  if (!name_.empty()) {
    auto named = AssetCatalog::forBundle(bundlePath_).resolvedColorLogged(name_, scheme);
    if (!named) return std::nullopt;
    rgba = *named;
  } else {
    rgba = scheme == ColorScheme::dark ? dark_ : light_;
  }
  rgba.alpha *= opacity_;
  return rgba;
}

std::string Color::description() const {
  char buf[96];
  std::string out;
  if (!name_.empty()) {
    out = "\"" + name_ + "\"";
  } else if (light_ == dark_) {
    std::snprintf(buf, sizeof buf, "rgba(%.3f,%.3f,%.3f,%.3f)", light_.red, light_.green, light_.blue,
                  light_.alpha);
    out = buf;
  } else {
    std::snprintf(buf, sizeof buf, "rgba(%.3f,%.3f,%.3f,%.3f|%.3f,%.3f,%.3f,%.3f)", light_.red,
                  light_.green, light_.blue, light_.alpha, dark_.red, dark_.green, dark_.blue,
                  dark_.alpha);
    out = buf;
  }
  if (opacity_ != 1.0) {
    std::snprintf(buf, sizeof buf, "@%.3g", opacity_);
    out += buf;
  }
  return out;
}

}  // namespace ui
