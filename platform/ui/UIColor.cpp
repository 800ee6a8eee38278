#include "platform/ui/UIColor.h"

#include "platform/foundation/NSBundle.h"
#include "platform/ui/AssetCatalog.h"

namespace ui {

std::optional<UIColor> UIColor::colorNamed(const std::string& name, const std::string& bundlePath) {
  // The platform answers a missing name with nothing and no log line.
  auto named = AssetCatalog::forBundle(bundlePath).color(name);
  // A set that cannot give a colour in one of its appearances is no usable colour either.
  if (!named || !named->light || !named->dark) return std::nullopt;
  return UIColor(name, bundlePath, *named->light, *named->dark);
}

std::optional<UIColor> UIColor::colorNamed(const std::string& name, const foundation::NSBundle& bundle) {
  return colorNamed(name, bundle.bundlePath().string());
}

UIColor UIColor::colorWithRed(double red, double green, double blue, double alpha) {
  return UIColor(red, green, blue, alpha);
}

UIColor UIColor::whiteColor() { return UIColor(1, 1, 1, 1); }

UIColor::UIColor(double red, double green, double blue, double alpha)
    : light_{red, green, blue, alpha}, dark_{red, green, blue, alpha} {}

Color UIColor::color() const {
  if (!name_.empty()) return Color(name_, bundlePath_);
  return Color(light_, dark_);
}

}  // namespace ui
