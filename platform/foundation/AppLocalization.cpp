#include "platform/foundation/AppLocalization.h"

#include <mutex>

namespace foundation {

namespace {
std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}
AppLocalization::StringLookup& stringLookup() {
    static AppLocalization::StringLookup f;
    return f;
}
AppLocalization::LocaleLookup& localeLookup() {
    static AppLocalization::LocaleLookup f;
    return f;
}
}  // namespace

void AppLocalization::setStringLookup(StringLookup lookup) {
    std::lock_guard lock(hookMutex());
    stringLookup() = std::move(lookup);
}

void AppLocalization::setLocaleLookup(LocaleLookup lookup) {
    std::lock_guard lock(hookMutex());
    localeLookup() = std::move(lookup);
}

std::string AppLocalization::localizedString(const std::string& key, const std::string& table) {
    StringLookup f;
    {
        std::lock_guard lock(hookMutex());
        f = stringLookup();
    }
    if (f) return f(key, table);
    return NSBundle::mainBundle()->localizedStringForKey(key, std::nullopt,
                                                        table.empty() ? std::nullopt : std::optional<std::string>(table));
}

NSLocale AppLocalization::locale() {
    LocaleLookup f;
    {
        std::lock_guard lock(hookMutex());
        f = localeLookup();
    }
    return f ? f() : NSLocale::currentLocale();
}

}  // namespace foundation
