// A food of the catalogue or of the user (entity "JuskFood"), the target of a meal's `food`. Its
// servings are stored as serving JSON texts; the food value (JuskFoodPresentable) parses them.
// Read-only here; belongs to the context that fetched it and is read on its thread.
#pragma once

#include "platform/coredata/NSManagedObject.h"
#include "platform/foundation/NSNumber.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class JuskServingPresentable;

class JuskFood : public coredata::NSManagedObject {
public:
    foundation::NSNumber reviewID() const { return numberForKey("reviewID"); }
    foundation::NSNumber reviewState() const { return numberForKey("reviewState"); }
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

    // A catalogue food carries no sorted servings of its own: always empty.
    std::vector<std::shared_ptr<JuskServingPresentable>> sortedServings() const { return {}; }
    // Always absent.
    foundation::NSNumber descriptionCalories() const { return {}; }
    // Always the empty text.
    std::string descriptionServing() const { return ""; }
};
