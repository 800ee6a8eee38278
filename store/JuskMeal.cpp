/*
 * Resolves a meal's serving (chosen text, else the food's default text) and scales that serving's
 * nutrients by the meal's quantity. The last parsed serving is kept in parsed_, so repeated reads
 * of the same text skip parsing.
 */
#include "store/JuskMeal.h"

#include "store/FavoriteFood.h"
#include "store/JuskDay.h"
#include "store/JuskFood.h"
#include "store/JuskRecipe.h"
#include "store/JuskServingPresentable.h"

using foundation::NSNumber;

coredata::NSFetchRequest JuskMeal::fetchRequest() { return coredata::NSFetchRequest("JuskMeal"); }

std::shared_ptr<JuskRecipe> JuskMeal::associatedRecipe() const { return objectForKey<JuskRecipe>("associatedRecipe"); }
std::shared_ptr<FavoriteFood> JuskMeal::favoriteFood() const { return objectForKey<FavoriteFood>("favoriteFood"); }
std::shared_ptr<JuskFood> JuskMeal::food() const { return objectForKey<JuskFood>("food"); }
std::shared_ptr<JuskDay> JuskMeal::juskDay() const { return objectForKey<JuskDay>("juskDay"); }
std::shared_ptr<JuskRecipe> JuskMeal::recipe() const { return objectForKey<JuskRecipe>("recipe"); }

// True for any chosen text, even one that does not parse.
bool JuskMeal::hasChosenServing() const { return textForKey("chosenServingJSON").has_value(); }

std::shared_ptr<JuskServingPresentable> JuskMeal::serving() const {
    std::shared_ptr<JuskServingPresentable> serving;
    const auto food = this->food();
    // The texts are read where the objects hold them: a long one is not copied to be refused.
    if (auto chosen = textForKey("chosenServingJSON")) {
        serving = parsedServing(*chosen, true);
    } else if (auto defaultJSON = food ? food->textForKey("defaultServingJSON") : std::nullopt) {
        serving = parsedServing(*defaultJSON, false);
    } else {
        // With neither text the meal gets an empty serving, not null.
        return JuskServingPresentable::createEmptyServingPresentable();
    }
    // A text that does not parse gives null unless the food lists sorted servings; the first of
    // them is taken then.
    if (!serving && food) {
        const auto servings = food->sortedServings();
        if (!servings.empty()) serving = servings.front();
    }
    return serving;
}

std::shared_ptr<JuskServingPresentable> JuskMeal::parsedServing(std::string_view text, bool chosen) const {
    // A text too long to read is refused whatever it holds, so its length alone tells that the
    // answer is the same; it is not kept.
    const bool tooLong = text.size() > JuskServingPresentable::kLargestServingText;
    // A single entry, keyed by chosen flag and text: a chosen text after a default one is parsed
    // again even when equal. Too-long texts match on length class alone, since they are all
    // refused alike.
    if (parsed_.filled && parsed_.chosen == chosen && parsed_.tooLong == tooLong && (tooLong || parsed_.text == text))
        return parsed_.serving;
    parsed_.serving = JuskServingPresentable::initWithJSONString(text);
    parsed_.chosen = chosen;
    parsed_.tooLong = tooLong;
    // A too-long text is not copied into the entry.
    parsed_.text = tooLong ? std::string() : std::string(text);
    parsed_.filled = true;
    return parsed_.serving;
}

float JuskMeal::quantityCoef(const JuskServingPresentable* serving, const NSNumber& servingQuantity) {
    float units = serving ? serving->numberOfUnits().floatValue() : 0.0f;
    const float quantity = servingQuantity.floatValue();
    // A null serving or zero units counts as one unit: 2 units with quantity 3 give 1.5, 0 units
    // give 3.
    if (units == 0.0f) units = 1.0f;
    return quantity / units;
}

float JuskMeal::quantityCoef() const { return quantityCoef(serving().get(), servingQuantity()); }

NSNumber JuskMeal::nutrientOf(const JuskServingPresentable* serving, const NSNumber& servingQuantity, ServingField field) {
    const float coefficient = quantityCoef(serving, servingQuantity);
    // A null field selects net carbs; a null serving gives 0 for every field.
    if (field) return NSNumber::withFloat(coefficient * (serving ? (serving->*field)().floatValue() : 0.0f));
    float carbohydrate = 0.0f, fiber = 0.0f, sugarAlcohols = 0.0f;
    if (serving) {
        carbohydrate = serving->carbohydrate().floatValue();
        fiber = serving->fiber().floatValue();
        sugarAlcohols = serving->sugarAlcohols().floatValue();
    }
    // Only a positive amount of sugar alcohols is taken off; the result is not clamped at zero.
    const float subtracted = sugarAlcohols > 0.0f ? sugarAlcohols : 0.0f;
    // Carbohydrate 20, fiber 5, sugar alcohols 3, coefficient 1.5 give 18; sugar alcohols of -2
    // subtract nothing, giving 22.5.
    return NSNumber::withFloat(((carbohydrate - fiber) - subtracted) * coefficient);
}

JuskMeal::Nutrients JuskMeal::nutrientsOf(const JuskServingPresentable* serving, const NSNumber& servingQuantity) {
    // Calories, protein, carbs, net carbs, fat: brace initialisation fills Nutrients in its
    // declaration order, so this order must follow it.
    return {nutrientOf(serving, servingQuantity, &JuskServingPresentable::calories),
            nutrientOf(serving, servingQuantity, &JuskServingPresentable::protein),
            nutrientOf(serving, servingQuantity, &JuskServingPresentable::carbohydrate),
            nutrientOf(serving, servingQuantity, nullptr),
            nutrientOf(serving, servingQuantity, &JuskServingPresentable::fat)};
}

// Each getter resolves the serving anew; nutrients() resolves it once for all five values.
NSNumber JuskMeal::carbs() const { return nutrientOf(serving().get(), servingQuantity(), &JuskServingPresentable::carbohydrate); }
NSNumber JuskMeal::fat() const { return nutrientOf(serving().get(), servingQuantity(), &JuskServingPresentable::fat); }
NSNumber JuskMeal::calories() const { return nutrientOf(serving().get(), servingQuantity(), &JuskServingPresentable::calories); }
NSNumber JuskMeal::protein() const { return nutrientOf(serving().get(), servingQuantity(), &JuskServingPresentable::protein); }
NSNumber JuskMeal::fiber() const { return nutrientOf(serving().get(), servingQuantity(), &JuskServingPresentable::fiber); }
NSNumber JuskMeal::sugarAlcohols() const {
    return nutrientOf(serving().get(), servingQuantity(), &JuskServingPresentable::sugarAlcohols);
}
NSNumber JuskMeal::netCarbs() const { return nutrientOf(serving().get(), servingQuantity(), nullptr); }

JuskMeal::Nutrients JuskMeal::nutrients() const { return nutrientsOf(serving().get(), servingQuantity()); }
