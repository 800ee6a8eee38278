/*
 * Passes the text and locale lookups to the current environment and reads them back. When no
 * lookup is installed, it falls back to the main bundle's tables and the current locale.
 */
#include "platform/foundation/AppLocalization.h"

#include "platform/foundation/Environment.h"

namespace foundation {

void AppLocalization::setStringLookup(StringLookup lookup) { Environment::current().setStringLookup(std::move(lookup)); }

void AppLocalization::setLocaleLookup(LocaleLookup lookup) { Environment::current().setLocaleLookup(std::move(lookup)); }

std::string AppLocalization::localizedString(const std::string& key, const std::string& table) {
    // Called outside the environment's lock: the lookup reads the environment itself.
    if (StringLookup f = Environment::current().stringLookup()) return f(key, table);
    // An empty table name is passed on as no table at all, not as an empty name.
    return NSBundle::mainBundle()->localizedStringForKey(key, std::nullopt,
                                                        table.empty() ? std::nullopt : std::optional<std::string>(table));
}

NSLocale AppLocalization::locale() {
    LocaleLookup f = Environment::current().localeLookup();
    return f ? f() : NSLocale::currentLocale();
}

}  // namespace foundation
