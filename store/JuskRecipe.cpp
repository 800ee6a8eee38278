#include "store/JuskRecipe.h"

#include "store/JuskMeal.h"

#include <cmath>

using foundation::NSNumber;

std::vector<std::shared_ptr<JuskMeal>> JuskRecipe::eatenMeals() const { return setForKey<JuskMeal>("eatenMeals"); }
std::vector<std::shared_ptr<JuskMeal>> JuskRecipe::ingredients() const { return setForKey<JuskMeal>("ingredients"); }

double JuskRecipe::portions() const {
    auto count = portionCount();
    double value = count ? count.doubleValue() : 1.0;
    return std::isfinite(value) && value > 0 ? value : 1.0;
}

double JuskRecipe::eatenShare() const {
    auto eaten = eatenServingQuantity();
    return (eaten ? eaten.doubleValue() : 1.0) / portions();
}

NSNumber JuskRecipe::sum(NSNumber (JuskMeal::*nutrient)() const) const {
    auto meals = eatenMeals();
    if (meals.empty()) meals = ingredients();
    double total = 0.0;
    for (const auto& meal : meals) total += ((*meal).*nutrient)().doubleValue();
    return NSNumber::withDouble(total);
}

JuskRecipe::Nutrients JuskRecipe::nutrients() const {
    auto meals = eatenMeals();
    if (meals.empty()) meals = ingredients();
    double calories = 0.0, protein = 0.0, carbs = 0.0, netCarbs = 0.0, fat = 0.0;
    for (const auto& meal : meals) {
        const JuskMeal::Nutrients n = meal->nutrients();
        calories += n.calories.doubleValue();
        protein += n.protein.doubleValue();
        carbs += n.carbs.doubleValue();
        netCarbs += n.netCarbs.doubleValue();
        fat += n.fat.doubleValue();
    }
    return {NSNumber::withDouble(calories), NSNumber::withDouble(protein), NSNumber::withDouble(carbs),
            NSNumber::withDouble(netCarbs), NSNumber::withDouble(fat)};
}

NSNumber JuskRecipe::netCarbs() const { return sum(&JuskMeal::netCarbs); }
NSNumber JuskRecipe::carbs() const { return sum(&JuskMeal::carbs); }
NSNumber JuskRecipe::fat() const { return sum(&JuskMeal::fat); }
NSNumber JuskRecipe::calories() const { return sum(&JuskMeal::calories); }
NSNumber JuskRecipe::protein() const { return sum(&JuskMeal::protein); }
NSNumber JuskRecipe::fiber() const { return sum(&JuskMeal::fiber); }
NSNumber JuskRecipe::sugarAlcohols() const { return sum(&JuskMeal::sugarAlcohols); }
