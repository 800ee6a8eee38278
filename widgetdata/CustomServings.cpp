#include "widgetdata/CustomServings.h"

#include "platform/foundation/Environment.h"
#include "platform/foundation/NSStringLocalized.h"
#include "platform/foundation/NSUUID.h"
#include "platform/foundation/PropertyList.h"
#include "widgetdata/LocalizationManager.h"

#include <algorithm>

using foundation::PropertyList;

const CustomServings& CustomServings::shared() {
    // Built once from the main bundle and kept by the process's environment (a test's builds its own).
    return *foundation::Environment::current().instance<CustomServings>(
        [] { return std::make_shared<CustomServings>(*foundation::NSBundle::mainBundle()); });
}

CustomServings::CustomServings(const foundation::NSBundle& bundle) {
    auto path = bundle.pathForResource("CustomServings", "plist");
    if (!path) return;
    auto read = foundation::PropertyListSerialization::readFile(*path);
    if (!read || !read.value->isDictionary()) return;
    const auto& entries = read.value->asDictionary();
    // A catalogue with anything but numbers in it is not a catalogue.
    if (!std::all_of(entries.begin(), entries.end(), [](const auto& e) { return e.second.isNumber(); })) return;

    int64_t index = 0;
    for (const auto& [key, amount] : entries) {
        // The unit's name for one of it, in the app language.
        std::string name = foundation::localizedStringWithFormat(localizedString(key), 1);
        servingNames_.insert(key);
        localizedNamePairs_[name] = key;
        auto serving = JuskServingPresentable::initWithName(name, amount.numberValue());
        serving->setIdentifier(foundation::NSNumber::withInteger(index++));
        serving->setUuid(foundation::NSUUID::UUID().UUIDString());
        if (amount.asReal() == 0) pieceServings_.push_back(serving);
        else servings_.push_back(serving);
    }
    std::stable_sort(servings_.begin(), servings_.end(), [](const auto& a, const auto& b) {
        return a->servingDescription().value_or("") < b->servingDescription().value_or("");
    });
}
