// Names of the asset-catalogue entries that the widgets look up through the resource bundle,
// each as a record of its name and that bundle. A record is made once per process on first use
// (thread-safe, after the resource bundle) and kept; a view makes a fresh `Color` or image from
// it each time it needs one, so nothing resolved is cached.
#pragma once

#include "platform/foundation/NSBundle.h"
#include "platform/ui/Color.h"
#include "platform/ui/UIImage.h"

#include <memory>
#include <optional>
#include <string>

struct ColorResource {
    std::string name;
    std::shared_ptr<foundation::NSBundle> bundle;

    // The named colour of `bundle`.
    ui::Color color() const;

    static const ColorResource& caloriesWidget();
    static const ColorResource& carbsWidget();
    static const ColorResource& proteinWidget();
    static const ColorResource& fatWidget();
    static const ColorResource& fasting();
    static const ColorResource& main();
    static const ColorResource& water();
    static const ColorResource& waterEmptyLine();
    static const ColorResource& text();
    static const ColorResource& lightText();
    static const ColorResource& lightBg();
    static const ColorResource& redUniversal();
};

struct ImageResource {
    std::string name;
    std::shared_ptr<foundation::NSBundle> bundle;

    // The platform image of `bundle`, nothing when the catalogue lacks it.
    std::optional<ui::UIImage> uiImage() const;

    static const ImageResource& searchIconPencil();
};
