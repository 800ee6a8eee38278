// The principal object of an intents extension. The platform creates it and asks it, for each
// intent, for the object that handles that intent; the handler answers through the handling
// interfaces of the intent's class. One thread at a time.
#pragma once

#include "platform/intents/INIntent.h"

namespace intents {

class INExtension {
public:
    INExtension() = default;
    virtual ~INExtension() = default;

    // The handler of the intent; by default the extension itself.
    virtual INExtension* handlerForIntent(const INIntent& intent);
};

}  // namespace intents
