#include "widgets/ResourceBundleClass.h"

const std::shared_ptr<foundation::NSBundle>& ResourceBundleClass::resourceBundle() {
    // The extension's code lives in its main bundle, so the bundle of this class is that one.
    static const std::shared_ptr<foundation::NSBundle> bundle = foundation::NSBundle::mainBundle();
    return bundle;
}
