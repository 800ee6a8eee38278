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

std::shared_ptr<JuskServingPresentable> JuskMeal::serving() const {
    std::shared_ptr<JuskServingPresentable> serving;
    const auto food = this->food();
    if (auto chosen = chosenServingJSON()) {
        serving = parsedServing(std::move(*chosen), true);
    } else if (auto defaultJSON = food ? food->defaultServingJSON() : std::nullopt) {
        serving = parsedServing(std::move(*defaultJSON), false);
    } else {
        return JuskServingPresentable::createEmptyServingPresentable();
    }
    if (!serving && food) {
        const auto servings = food->sortedServings();
        if (!servings.empty()) serving = servings.front();
    }
    return serving;
}

std::shared_ptr<JuskServingPresentable> JuskMeal::parsedServing(std::string text, bool chosen) const {
    // A text too long to read is refused whatever it holds, so its length alone tells that the
    // answer is the same; it is not kept.
    const bool tooLong = text.size() > JuskServingPresentable::kLargestServingText;
    if (parsed_.filled && parsed_.chosen == chosen && parsed_.tooLong == tooLong && (tooLong || parsed_.text == text))
        return parsed_.serving;
    parsed_.serving = JuskServingPresentable::initWithJSONString(text);
    parsed_.chosen = chosen;
    parsed_.tooLong = tooLong;
    parsed_.text = tooLong ? std::string() : std::move(text);
    parsed_.filled = true;
    return parsed_.serving;
}

float JuskMeal::quantityCoef(const JuskServingPresentable* serving) const {
    float units = serving ? serving->numberOfUnits().floatValue() : 0.0f;
    const float quantity = servingQuantity().floatValue();
    if (units == 0.0f) units = 1.0f;
    return quantity / units;
}

float JuskMeal::quantityCoef() const { return quantityCoef(serving().get()); }

template <class Field>
NSNumber JuskMeal::scaled(const JuskServingPresentable* serving, Field field) const {
    const float amount = serving ? (serving->*field)().floatValue() : 0.0f;
    return NSNumber::withFloat(quantityCoef(serving) * amount);
}

template <class Field>
NSNumber JuskMeal::scaled(Field field) const {
    return scaled(serving().get(), field);
}

NSNumber JuskMeal::carbs() const { return scaled(&JuskServingPresentable::carbohydrate); }
NSNumber JuskMeal::fat() const { return scaled(&JuskServingPresentable::fat); }
NSNumber JuskMeal::calories() const { return scaled(&JuskServingPresentable::calories); }
NSNumber JuskMeal::protein() const { return scaled(&JuskServingPresentable::protein); }
NSNumber JuskMeal::fiber() const { return scaled(&JuskServingPresentable::fiber); }
NSNumber JuskMeal::sugarAlcohols() const { return scaled(&JuskServingPresentable::sugarAlcohols); }

NSNumber JuskMeal::netCarbs() const { return netCarbs(serving().get()); }

JuskMeal::Nutrients JuskMeal::nutrients() const {
    const auto serving = this->serving();
    const JuskServingPresentable* s = serving.get();
    return {scaled(s, &JuskServingPresentable::calories), scaled(s, &JuskServingPresentable::protein),
            scaled(s, &JuskServingPresentable::carbohydrate), netCarbs(s), scaled(s, &JuskServingPresentable::fat)};
}

NSNumber JuskMeal::netCarbs(const JuskServingPresentable* serving) const {
    float carbohydrate = 0.0f, fiber = 0.0f, sugarAlcohols = 0.0f;
    if (serving) {
        carbohydrate = serving->carbohydrate().floatValue();
        fiber = serving->fiber().floatValue();
        sugarAlcohols = serving->sugarAlcohols().floatValue();
    }
    // Only a positive amount of sugar alcohols is taken off; the result is not clamped at zero.
    const float subtracted = sugarAlcohols > 0.0f ? sugarAlcohols : 0.0f;
    return NSNumber::withFloat(((carbohydrate - fiber) - subtracted) * quantityCoef(serving));
}
