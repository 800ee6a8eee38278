// The app's own text lookup and locale, for code below the language layer (the store) that needs
// a localized word or the app's locale. The language layer installs its lookup at start-up; until
// then texts come from the main bundle's tables for the device's preferred languages and the
// locale is the device's current locale. Both hooks belong to the environment (Environment.h). Any
// thread.
#pragma once

#include "platform/foundation/Environment.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLocale.h"

#include <string>

namespace foundation {

class AppLocalization {
public:
    using StringLookup = Environment::StringLookup;
    using LocaleLookup = Environment::LocaleLookup;

    // Nothing (an empty function) goes back to the defaults.
    static void setStringLookup(StringLookup lookup);
    static void setLocaleLookup(LocaleLookup lookup);

    static std::string localizedString(const std::string& key, const std::string& table = {});
    static NSLocale locale();
};

}  // namespace foundation
