// The meals of a day or of a recipe, walked for their nutrients without keeping them. Each meal
// comes as its serving (as `JuskMeal::serving` makes it), its eaten quantity and its slot of the
// day. When the context has nothing pending, the records are read straight from the store one at a
// time, so that a set of any size reads in the same memory, and a serving text met again within
// the walk is not parsed (or logged) again; otherwise the meal objects are walked. Either way the
// meals come in the same order with the same values. Used on the context's thread.
#pragma once

#include "platform/coredata/NSManagedObject.h"
#include "platform/foundation/NSNumber.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

class JuskServingPresentable;

struct MealReading {
    const JuskServingPresentable* serving = nullptr;  // nothing when its text did not parse
    foundation::NSNumber servingQuantity;
    foundation::NSNumber dailyBreakdown;
};

// Hands each meal of `owner`'s to-many relationship `key` ("meals" of a day; "eatenMeals" or
// "ingredients" of a recipe) to `each`, and answers how many there were; nothing when the store
// could not be read (it is then left out, with its line).
std::optional<size_t> walkMeals(const coredata::NSManagedObject& owner, std::string_view key,
                                const std::function<void(const MealReading&)>& each);
