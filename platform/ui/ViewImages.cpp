// Images of the asset catalogue: named, template (tinted) or original, fixed or resizable.
#include "platform/ui/ViewNodes.h"

#include "platform/foundation/NSBundle.h"
#include "platform/ui/AssetCatalog.h"
#include "platform/ui/UIImage.h"

#include <cmath>

namespace ui {
namespace {

using namespace viewdetail;

class ImageNode final : public ViewNode {
 public:
  ImageNode(std::string name, std::string bundle, std::string file, std::vector<ScaledImageFile> scaledFiles,
            std::optional<CGSize> fileSize, std::optional<Image::TemplateRenderingMode> mode, bool resizable)
      : name_(std::move(name)), bundle_(std::move(bundle)), file_(std::move(file)),
        scaledFiles_(std::move(scaledFiles)), fileSize_(fileSize), mode_(mode), resizable_(resizable) {}

  // A pass with no display list draws nothing here. Resolving uses imageLogged, while measure uses
  // the silent image lookup.
  void place(CGRect frame, ProposedViewSize, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    if (!ctx.out) return;
    auto resolved = resolve(env, true);
    if (!resolved) return;
    DrawImageCommand cmd{frame, name_, resolved->file, std::nullopt, resolved->scaledFiles};
    // A template image is tinted with the environment foreground, or primary if none is set. If
    // that colour does not resolve for the colour scheme, the image is skipped entirely.
    if (resolved->isTemplate) {
      bool ok = false;
      RGBA tint = resolvedForeground(env, std::nullopt, ok);
      if (!ok) return;
      cmd.tint = tint;
    }
    ctx.out->commands.push_back(cmd);
  }

 protected:
  CGSize measure(ProposedViewSize p, const EnvironmentValues& env, LayoutContext&, Axis) const override {
    auto resolved = resolve(env, false);
    if (!resolved) return {};
    // A fixed image keeps its own size whatever is proposed. A resizable one takes each finite
    // proposed length and falls back to its own for unspecified or infinite ones: a 20×30 image
    // offered width 100 and no height measures 100×30.
    if (!resizable_) return resolved->size;
    return {p.width && std::isfinite(*p.width) ? *p.width : resolved->size.width,
            p.height && std::isfinite(*p.height) ? *p.height : resolved->size.height};
  }

 private:
  struct Resolved {
    std::string file;
    std::vector<ScaledImageFile> scaledFiles;
    CGSize size;
    bool isTemplate;
  };
  std::optional<Resolved> resolve(const EnvironmentValues& env, bool log) const {
    // A direct file wins over the catalogue. Without a stored size it measures zero, and it is a
    // template only when the mode was set to template_ explicitly.
    if (!file_.empty()) {
      return Resolved{file_, scaledFiles_, fileSize_.value_or(CGSize{}), mode_ == Image::TemplateRenderingMode::template_};
    }
    const auto& catalog = AssetCatalog::forBundle(bundle_);
    auto image = log ? catalog.imageLogged(name_) : catalog.image(name_);
    if (!image) return std::nullopt;
    // An explicit rendering mode overrides the catalogue's templateRendering flag.
    bool isTemplate = mode_ ? *mode_ == Image::TemplateRenderingMode::template_ : image->templateRendering;
    // The dark variant is used only in the dark scheme and only when the asset has a non-empty
    // darkFile.
    if (env.colorScheme == ColorScheme::dark && !image->darkFile.empty()) {
      return Resolved{image->darkFile, image->darkScaledFiles, image->size, isTemplate};
    }
    return Resolved{image->file, image->scaledFiles, image->size, isTemplate};
  }

  std::string name_, bundle_, file_;
  std::vector<ScaledImageFile> scaledFiles_;
  std::optional<CGSize> fileSize_;
  std::optional<Image::TemplateRenderingMode> mode_;
  bool resizable_;
};

}  // namespace

Image::Image(std::string name, std::string bundlePath) : name_(std::move(name)), bundlePath_(std::move(bundlePath)) {
  rebuild();
}

Image::Image(std::string name, const foundation::NSBundle& bundle)
    : Image(std::move(name), bundle.bundlePath().string()) {}

// Images made from a UIImage keep an empty bundle path and default to original rendering, so they
// are never tinted unless renderingMode changes it.
Image::Image(const UIImage& uiImage)
    : name_(uiImage.name()), file_(uiImage.file()), scaledFiles_(uiImage.scaledFiles()) {
  size_ = uiImage.size();
  mode_ = TemplateRenderingMode::original;
  rebuild();
}

// Nodes are immutable and shared, so each modifier copies the Image and rebuilds its node.
Image Image::renderingMode(TemplateRenderingMode mode) const {
  Image i = *this;
  i.mode_ = mode;
  i.rebuild();
  return i;
}

Image Image::resizable() const {
  Image i = *this;
  i.resizable_ = true;
  i.rebuild();
  return i;
}

void Image::rebuild() {
  // The size is passed only for direct files. For catalogue images the node reads the size from
  // the asset instead.
  node_ = std::make_shared<const ImageNode>(name_, bundlePath_, file_, scaledFiles_,
                                            file_.empty() ? std::nullopt : std::optional<CGSize>(size_), mode_, resizable_);
}

}  // namespace ui
