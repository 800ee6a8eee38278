#include "widgets/ResourceBundleClass.h"

std::shared_ptr<foundation::NSBundle> ResourceBundleClass::resourceBundle() {
    // The extension's code lives in its main bundle, so the bundle of this class is that one.
    return foundation::NSBundle::mainBundle();
}
