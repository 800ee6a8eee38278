#include "platform/ui/UIImage.h"

#include "platform/ui/AssetCatalog.h"

namespace ui {

std::optional<UIImage> UIImage::imageNamed(const std::string& name, const std::string& bundlePath) {
  auto image = AssetCatalog::forBundle(bundlePath).imageLogged(name);
  if (!image) return std::nullopt;
  return UIImage(name, image->file, image->size);
}

}  // namespace ui
