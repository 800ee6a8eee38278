// A recipe of the catalogue or of the user (entity "JuskRecipe"). Its nutrients are those of what was
// eaten of it (`eatenMeals`) once anything was, else the total of its ingredients; the sums are in
// double precision over the meals' single-precision values. Read-only here; belongs to the context
// that fetched it and is read on its thread.
#pragma once

#include "store/JuskMeal.h"
#include "store/MealWalk.h"

#include "platform/coredata/NSManagedObject.h"
#include "platform/foundation/NSNumber.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>


class JuskRecipe : public coredata::NSManagedObject {
public:
    std::optional<std::string> name() const { return stringForKey("name"); }
    foundation::NSNumber favorite() const { return numberForKey("favorite"); }
    foundation::NSNumber addedToDay() const { return numberForKey("addedToDay"); }
    foundation::NSNumber fatsecretID() const { return numberForKey("fatsecretID"); }
    std::optional<std::string> userRecipeUUID() const { return stringForKey("userRecipeUUID"); }
    foundation::NSNumber isUserRecipe() const { return numberForKey("isUserRecipe"); }
    foundation::NSNumber portionCount() const { return numberForKey("portionCount"); }
    foundation::NSNumber eatenServingQuantity() const { return numberForKey("eatenServingQuantity"); }
    std::optional<std::string> servingName() const { return stringForKey("servingName"); }
    std::optional<std::string> region() const { return stringForKey("region"); }
    std::optional<std::string> uuid() const { return stringForKey("uuid"); }

    // How many portions the recipe makes: `portionCount`, or 1 when it is absent, 0, negative or
    // not a number. A recipe makes at least one portion; a count of 0 would make each portion
    // infinite, so such a recipe counts as one whole portion.
    double portions() const;
    // The share of the recipe's sums that was eaten: `eatenServingQuantity` (1 when absent) of
    // `portions()`.
    double eatenShare() const;

    // Meals that record eating this recipe, and the recipe's ingredient lines.
    std::vector<std::shared_ptr<JuskMeal>> eatenMeals() const;
    std::vector<std::shared_ptr<JuskMeal>> ingredients() const;

    foundation::NSNumber netCarbs() const;
    foundation::NSNumber carbs() const;
    foundation::NSNumber fat() const;
    foundation::NSNumber calories() const;
    foundation::NSNumber protein() const;
    foundation::NSNumber fiber() const;
    foundation::NSNumber sugarAlcohols() const;

    // The five sums that the widgets show, from one walk over the source meals: the same values as
    // the getters above, each of which walks the meals again. However many meals there are, a walk
    // keeps none of them (see MealWalk).
    struct Nutrients {
        foundation::NSNumber calories, protein, carbs, netCarbs, fat;
    };
    Nutrients nutrients() const;

private:
    // Each meal of the recipe's sums, read once (see MealWalk). False when the store could not be
    // read to the end (it is then left out, with its line): the sums are 0, as the objects would
    // give with no meal read, not those of the meals read before it stopped.
    bool walkSourceMeals(const std::function<void(const MealReading&)>& each) const;
    foundation::NSNumber sum(JuskMeal::ServingField field) const;
};
