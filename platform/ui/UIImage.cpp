#include "platform/ui/UIImage.h"

#include "platform/foundation/NSBundle.h"
#include "platform/ui/AssetCatalog.h"

namespace ui {

std::optional<UIImage> UIImage::imageNamed(const std::string& name, const std::string& bundlePath) {
  auto image = AssetCatalog::forBundle(bundlePath).imageLogged(name);
  if (!image) return std::nullopt;
  return UIImage(name, image->file, image->scaledFiles, image->size);
}

std::optional<UIImage> UIImage::imageNamed(const std::string& name, const foundation::NSBundle& bundle) {
  return imageNamed(name, bundle.bundlePath().string());
}

}  // namespace ui
