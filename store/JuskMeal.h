// One food or recipe portion of the host app's diary (entity "JuskMeal"): logged in a day, an
// ingredient line of a recipe, or planned in a meal plan. Attributes are read from the store as the
// host app wrote them; the nutrients are those of the eaten portion, derived on every call from the
// chosen serving (or the food's default serving) scaled by the quantity, in single precision. The
// serving is parsed once per text: the meal keeps the serving it last made with the text it came
// from, and parses again only when that text changed. Read-only here; belongs to the context that
// fetched it and is read on its thread.
#pragma once

#include "platform/coredata/NSFetchRequest.h"
#include "platform/coredata/NSManagedObject.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSNumber.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class FavoriteFood;
class JuskDay;
class JuskFood;
class JuskRecipe;
class JuskServingPresentable;

class JuskMeal : public coredata::NSManagedObject {
public:
    static coredata::NSFetchRequest fetchRequest();

    std::optional<std::string> chosenServingJSON() const { return stringForKey("chosenServingJSON"); }
    foundation::NSNumber currentVersion() const { return numberForKey("currentVersion"); }
    foundation::NSNumber dailyBreakdown() const { return numberForKey("dailyBreakdown"); }
    foundation::NSNumber dayIndexInMealPlan() const { return numberForKey("dayIndexInMealPlan"); }
    foundation::NSNumber indexInDay() const { return numberForKey("indexInDay"); }
    foundation::NSNumber isPlanned() const { return numberForKey("isPlanned"); }
    foundation::NSNumber mealPlanID() const { return numberForKey("mealPlanID"); }
    std::optional<std::string> mealPlanName() const { return stringForKey("mealPlanName"); }
    foundation::NSNumber order() const { return numberForKey("order"); }
    foundation::NSNumber servingQuantity() const { return numberForKey("servingQuantity"); }
    std::optional<foundation::NSDate> timestamp() const { return dateForKey("timestamp"); }
    std::optional<std::string> uuid() const { return stringForKey("uuid"); }

    std::shared_ptr<JuskRecipe> associatedRecipe() const;
    std::shared_ptr<FavoriteFood> favoriteFood() const;
    std::shared_ptr<JuskFood> food() const;
    std::shared_ptr<JuskDay> juskDay() const;
    // The meal plan is an entity this system never reads: a plain object.
    coredata::NSManagedObjectPtr mealPlan() const { return objectForKey("mealPlan"); }
    std::shared_ptr<JuskRecipe> recipe() const;

    // The chosen serving; else the food's default serving; else the empty serving. A serving text
    // that does not parse gives nothing (the food's servings would be the last resort, and a
    // food has none). Asked again with the same text, it answers the same serving without parsing
    // (or logging) again.
    std::shared_ptr<JuskServingPresentable> serving() const;
    // Whether a chosen serving text is there (whatever it holds), without reading it.
    bool hasChosenServing() const;

    foundation::NSNumber netCarbs() const;
    foundation::NSNumber carbs() const;
    foundation::NSNumber fat() const;
    foundation::NSNumber calories() const;
    foundation::NSNumber protein() const;
    foundation::NSNumber fiber() const;
    foundation::NSNumber sugarAlcohols() const;

    // The eaten quantity in multiples of the serving's number of units (1 stands for 0 units).
    float quantityCoef() const;

    // The five nutrients that the widgets sum, from one reading of the serving: the same values as
    // the getters above, each of which reads the serving again.
    struct Nutrients {
        foundation::NSNumber calories, protein, carbs, netCarbs, fat;
    };
    Nutrients nutrients() const;

    // The same arithmetic for a serving and a quantity read without an object (MealWalk).
    static float quantityCoef(const JuskServingPresentable* serving, const foundation::NSNumber& servingQuantity);
    static Nutrients nutrientsOf(const JuskServingPresentable* serving, const foundation::NSNumber& servingQuantity);
    // One nutrient of the eaten portion: a serving field (`&JuskServingPresentable::fiber`) scaled
    // by the quantity, or net carbohydrate when `field` is null.
    using ServingField = const foundation::NSNumber& (JuskServingPresentable::*)() const;
    static foundation::NSNumber nutrientOf(const JuskServingPresentable* serving, const foundation::NSNumber& servingQuantity,
                                           ServingField field);

private:
    // The serving last parsed, with the text it was parsed from and whether that was the chosen
    // serving's text or the food's default one.
    struct ParsedServing {
        bool filled = false;
        bool chosen = false;
        bool tooLong = false;  // then `text` is not kept
        std::string text;
        std::shared_ptr<JuskServingPresentable> serving;
    };
    std::shared_ptr<JuskServingPresentable> parsedServing(std::string_view text, bool chosen) const;

    mutable ParsedServing parsed_;
};
