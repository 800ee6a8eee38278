#include "widgets/AssetSymbols.h"

#include "widgets/ResourceBundleClass.h"

namespace {

std::string pathOf(const std::shared_ptr<foundation::NSBundle>& bundle) {
    return bundle ? bundle->bundlePath().string() : std::string();
}

}  // namespace

ui::Color ColorResource::color() const { return ui::Color(name, pathOf(ResourceBundleClass::resourceBundle())); }

std::optional<ui::UIImage> ImageResource::uiImage() const {
    return ui::UIImage::imageNamed(name, pathOf(ResourceBundleClass::resourceBundle()));
}

// Function-local statics give the one-time, thread-safe creation.
#define JUSK_COLOR_RESOURCE(member, assetName)          \
    const ColorResource& ColorResource::member() {      \
        static const ColorResource resource{assetName}; \
        return resource;                                \
    }

JUSK_COLOR_RESOURCE(caloriesWidget, "CaloriesWidget")
JUSK_COLOR_RESOURCE(carbsWidget, "CarbsWidget")
JUSK_COLOR_RESOURCE(proteinWidget, "ProteinWidget")
JUSK_COLOR_RESOURCE(fatWidget, "FatWidget")
JUSK_COLOR_RESOURCE(fasting, "Fasting")
JUSK_COLOR_RESOURCE(main, "Main")
JUSK_COLOR_RESOURCE(water, "Water")
JUSK_COLOR_RESOURCE(waterEmptyLine, "WaterEmptyLine")
JUSK_COLOR_RESOURCE(text, "Text")
JUSK_COLOR_RESOURCE(lightText, "LightText")
JUSK_COLOR_RESOURCE(lightBg, "LightBg")
JUSK_COLOR_RESOURCE(redUniversal, "RedUniversal")

#undef JUSK_COLOR_RESOURCE

const ImageResource& ImageResource::searchIconPencil() {
    static const ImageResource resource{"search_icon_pencil"};
    return resource;
}
