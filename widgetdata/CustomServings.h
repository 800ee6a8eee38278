// The built-in serving units (slice, piece, cup and the like) from the bundle's "CustomServings"
// catalogue: each unit's localization key, its name in the app language and its weight in grams
// (0 for units without a fixed weight). The shared catalogue is built once, in the language
// current at that moment, and only read afterwards; any thread.
#pragma once

#include "platform/foundation/NSBundle.h"
#include "store/JuskServingPresentable.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class CustomServings {
public:
    static const CustomServings& shared();

    // The catalogue of `bundle`'s "CustomServings.plist" (empty when it is missing, unreadable or
    // not a dictionary of numbers). `shared` uses the main bundle.
    explicit CustomServings(const foundation::NSBundle& bundle);

    // Units with a weight, sorted by their name.
    const std::vector<JuskServingPresentable::Ptr>& servings() const { return servings_; }
    // Units without a fixed weight, in catalogue order.
    const std::vector<JuskServingPresentable::Ptr>& pieceServings() const { return pieceServings_; }
    // The catalogue keys.
    const std::set<std::string>& servingNames() const { return servingNames_; }
    // Singular unit name in the app language -> catalogue key.
    const std::map<std::string, std::string>& localizedNamePairs() const { return localizedNamePairs_; }

private:
    std::vector<JuskServingPresentable::Ptr> servings_;
    std::vector<JuskServingPresentable::Ptr> pieceServings_;
    std::set<std::string> servingNames_;
    std::map<std::string, std::string> localizedNamePairs_;
};
