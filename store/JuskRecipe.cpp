/*
 * Computes a recipe's nutrient sums by walking its source meals through walkMeals. The eaten meals
 * are used when that walk reads at least one, else the ingredient lines. Each meal adds
 * JuskMeal::nutrientOf of its serving and quantity, and a walk that cannot finish makes every sum
 * 0. portions and eatenShare turn the stored counts into a positive divisor and a share.
 */
#include "store/JuskRecipe.h"

#include "store/JuskMeal.h"
#include "store/JuskServingPresentable.h"

#include <cmath>

using foundation::NSNumber;

std::vector<std::shared_ptr<JuskMeal>> JuskRecipe::eatenMeals() const { return setForKey<JuskMeal>("eatenMeals"); }
std::vector<std::shared_ptr<JuskMeal>> JuskRecipe::ingredients() const { return setForKey<JuskMeal>("ingredients"); }

double JuskRecipe::portions() const {
    auto count = portionCount();
    double value = count ? count.doubleValue() : 1.0;
    // NaN and infinities fail isfinite, so a count of NaN, infinity, 0 or -2 gives 1, while 3
    // stays 3.
    return std::isfinite(value) && value > 0 ? value : 1.0;
}

double JuskRecipe::eatenShare() const {
    auto eaten = eatenServingQuantity();
    // Example: eatenServingQuantity 2 with portionCount 4 gives 0.5; with no eatenServingQuantity
    // and portionCount 4 it gives 0.25.
    return (eaten ? eaten.doubleValue() : 1.0) / portions();
}

bool JuskRecipe::walkSourceMeals(const std::function<void(const MealReading&)>& each) const {
    // What was eaten of the recipe once anything was, else its ingredients.
    const std::optional<size_t> eaten = walkMeals(*this, "eatenMeals", each);
    // A failed walk of the eaten meals ends here, and the ingredients are not tried.
    if (!eaten) return false;
    // Ingredients are walked only when the eaten walk succeeded but read no meal, and then that
    // walk's success is the answer.
    return *eaten > 0 || walkMeals(*this, "ingredients", each).has_value();
}

NSNumber JuskRecipe::sum(JuskMeal::ServingField field) const {
    double total = 0.0;
    const bool read = walkSourceMeals([&](const MealReading& meal) {
        total += JuskMeal::nutrientOf(meal.serving, meal.servingQuantity, field).doubleValue();
    });
    // Meals visited before a failure have already added to total, so the result is forced to 0.
    return NSNumber::withDouble(read ? total : 0.0);
}

JuskRecipe::Nutrients JuskRecipe::nutrients() const {
    double calories = 0.0, protein = 0.0, carbs = 0.0, netCarbs = 0.0, fat = 0.0;
    const bool read = walkSourceMeals([&](const MealReading& meal) {
        const JuskMeal::Nutrients n = JuskMeal::nutrientsOf(meal.serving, meal.servingQuantity);
        calories += n.calories.doubleValue();
        protein += n.protein.doubleValue();
        carbs += n.carbs.doubleValue();
        netCarbs += n.netCarbs.doubleValue();
        fat += n.fat.doubleValue();
    });
    if (!read) calories = protein = carbs = netCarbs = fat = 0.0;
    return {NSNumber::withDouble(calories), NSNumber::withDouble(protein), NSNumber::withDouble(carbs),
            NSNumber::withDouble(netCarbs), NSNumber::withDouble(fat)};
}

NSNumber JuskRecipe::netCarbs() const { return sum(nullptr); }
NSNumber JuskRecipe::carbs() const { return sum(&JuskServingPresentable::carbohydrate); }
NSNumber JuskRecipe::fat() const { return sum(&JuskServingPresentable::fat); }
NSNumber JuskRecipe::calories() const { return sum(&JuskServingPresentable::calories); }
NSNumber JuskRecipe::protein() const { return sum(&JuskServingPresentable::protein); }
NSNumber JuskRecipe::fiber() const { return sum(&JuskServingPresentable::fiber); }
NSNumber JuskRecipe::sugarAlcohols() const { return sum(&JuskServingPresentable::sugarAlcohols); }
