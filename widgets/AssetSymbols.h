// Names of the asset-catalogue entries that the widgets look up in the resource bundle. A record
// holds only the name (made once per process on first use, thread-safe); the bundle is the
// resource bundle of the moment, and a view makes a fresh `Color` or image from the record each
// time it needs one, so nothing resolved is kept here.
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/UIImage.h"

#include <optional>
#include <string>

struct ColorResource {
    std::string name;

    // The named colour of the resource bundle.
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

    // The platform image of the resource bundle, nothing when the catalogue lacks it.
    std::optional<ui::UIImage> uiImage() const;

    static const ImageResource& searchIconPencil();
};
