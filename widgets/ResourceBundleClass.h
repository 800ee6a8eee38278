// The widget extension's resource bundle: the bundle that holds the extension's code, which is
// the main bundle of the environment in use (looked up on each call, so a test's own main bundle
// counts for that test). The asset symbols look their colours and images up in it.
#pragma once

#include "platform/foundation/NSBundle.h"

#include <memory>

class ResourceBundleClass {
public:
    static std::shared_ptr<foundation::NSBundle> resourceBundle();
};
