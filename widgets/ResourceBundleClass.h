// The widget extension's resource bundle: the bundle that holds the extension's code, found once
// per process on first use (thread-safe) and kept for the life of the process. The asset
// symbols below look their colours and images up in it.
#pragma once

#include "platform/foundation/NSBundle.h"

#include <memory>

class ResourceBundleClass {
public:
    static const std::shared_ptr<foundation::NSBundle>& resourceBundle();
};
