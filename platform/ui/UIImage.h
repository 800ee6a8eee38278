// The platform image class, as far as the widgets use it: an image of a bundle's asset catalogue
// looked up by name (`UIImage::imageNamed("search_icon_pencil", bundle)`), nothing when the
// catalogue has no such image. Show it with `Image(uiImage)`.
//
// A value; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/DisplayList.h"
#include "platform/ui/Geometry.h"

namespace foundation {
class NSBundle;
}

namespace ui {

class UIImage {
 public:
  // `bundlePath` empty: the main bundle.
  static std::optional<UIImage> imageNamed(const std::string& name, const std::string& bundlePath = {});

  static std::optional<UIImage> imageNamed(const std::string& name, const foundation::NSBundle& bundle);

  const std::string& name() const { return name_; }
  const std::string& file() const { return file_; }
  // A bitmap image: its files by scale, of which the drawing takes the one for its pixels per point.
  const std::vector<ScaledImageFile>& scaledFiles() const { return scaledFiles_; }
  CGSize size() const { return size_; }

 private:
  UIImage(std::string name, std::string file, std::vector<ScaledImageFile> scaledFiles, CGSize size)
      : name_(std::move(name)), file_(std::move(file)), scaledFiles_(std::move(scaledFiles)), size_(size) {}
  std::string name_;
  std::string file_;
  std::vector<ScaledImageFile> scaledFiles_;
  CGSize size_;
};

}  // namespace ui
