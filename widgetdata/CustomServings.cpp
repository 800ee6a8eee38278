#include "widgetdata/CustomServings.h"

#include "platform/foundation/NSStringLocalized.h"
#include "platform/foundation/PropertyList.h"
#include "widgetdata/LocalizationManager.h"

#include <algorithm>
#include <cstdio>
#include <random>

using foundation::PropertyList;

namespace {

// A random (version 4) UUID in the platform's upper-case text form.
std::string newUUIDString() {
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    uint64_t hi = engine(), lo = engine();
    hi = (hi & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;
    lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
    char text[37];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", unsigned(hi >> 32), unsigned((hi >> 16) & 0xFFFF),
                  unsigned(hi & 0xFFFF), unsigned(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return text;
}

}  // namespace

const CustomServings& CustomServings::shared() {
    static const CustomServings catalogue(*foundation::NSBundle::mainBundle());
    return catalogue;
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
        serving->setUuid(newUUIDString());
        if (amount.asReal() == 0) pieceServings_.push_back(serving);
        else servings_.push_back(serving);
    }
    std::stable_sort(servings_.begin(), servings_.end(), [](const auto& a, const auto& b) {
        return a->servingDescription().value_or("") < b->servingDescription().value_or("");
    });
}
