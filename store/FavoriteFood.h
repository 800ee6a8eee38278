// A food the user marked as favourite (entity "FavoriteFood"): the attributes of a food (without the
// review fields) and whether the user removed it. `sortedServings` parses the servings text once
// it yields servings and keeps them; an empty result is parsed again next time. Read-only here;
// belongs to the context that fetched it and is read on its thread.
#pragma once

#include "platform/coredata/NSManagedObject.h"
#include "platform/foundation/NSNumber.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class JuskServingPresentable;

class FavoriteFood : public coredata::NSManagedObject {
public:
    std::optional<std::string> barcode() const { return stringForKey("barcode"); }
    std::optional<std::string> brandName() const { return stringForKey("brandName"); }
    foundation::NSNumber customFood() const { return numberForKey("customFood"); }
    std::optional<std::string> foodDescription() const { return stringForKey("foodDescription"); }
    foundation::NSNumber identifier() const { return numberForKey("identifier"); }
    foundation::NSNumber lastDateUsed() const { return numberForKey("lastDateUsed"); }
    std::optional<std::string> name() const { return stringForKey("name"); }
    std::optional<std::string> type() const { return stringForKey("type"); }
    std::optional<std::string> url() const { return stringForKey("url"); }
    std::optional<std::string> region() const { return stringForKey("region"); }
    std::optional<std::string> uuid() const { return stringForKey("uuid"); }
    std::optional<std::string> imgURL() const { return stringForKey("imgURL"); }
    std::optional<std::string> userFoodUUID() const { return stringForKey("userFoodUUID"); }
    foundation::NSNumber meatVolume() const { return numberForKey("meatVolume"); }
    foundation::NSNumber isDrink() const { return numberForKey("isDrink"); }
    foundation::NSNumber isAI() const { return numberForKey("isAI"); }
    std::optional<std::string> servingsJSON() const { return stringForKey("servingsJSON"); }
    std::optional<std::string> defaultServingJSON() const { return stringForKey("defaultServingJSON"); }
    foundation::NSNumber isRemoved() const { return numberForKey("isRemoved"); }

    // The serving part of the description: "Per 100g - Calories: 52kcal" gives "100g" (the text
    // before the first "-", less its first three characters, trimmed of blanks and tabs).
    std::optional<std::string> descriptionServing() const;
    // The food's servings, in no particular order.
    std::vector<std::shared_ptr<JuskServingPresentable>> sortedServings() const;

private:
    mutable std::vector<std::shared_ptr<JuskServingPresentable>> sortedServingsCache_;
};
