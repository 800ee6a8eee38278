// The info line of a food widget row: the carbohydrates or the energy of what was eaten, the
// serving ("2 slices", "1 ½ cup", "3 × bar", "150g") and, for foods, the metric weight, joined by
// bullets. Unit names agree with the quantity: a food's own plural forms under the Russian or the
// Polish rule for foods from those regions, else the catalogue's count-dependent names (in Russian
// and Polish also for a part of one unit: "½ ломтика"). Stateless; any thread.
#pragma once

#include "store/JuskAppMeal.h"
#include "store/JuskRecipe.h"

#include <cstdint>
#include <optional>
#include <string>

class WidgetFormattingHelper {
public:
    static std::string foodServingText(const JuskAppMeal& portion);
    static std::optional<std::string> foodMetricAmountText(const JuskAppMeal& portion);
    static std::string foodCarbsInfoLine(const JuskAppMeal& portion, bool netCarbs, const std::string& servingText,
                                         const std::optional<std::string>& metricText);
    // `energyUnit` is the settings' raw value: 0 kcal, 1 cal, 2 kJ.
    static std::string foodEnergyInfoLine(const JuskAppMeal& portion, int64_t energyUnit,
                                          const std::string& servingText, const std::optional<std::string>& metricText);

    static std::string recipeServingText(const JuskRecipe& recipe);
    static std::string recipeCarbsInfoLine(const JuskRecipe& recipe, bool netCarbs, const std::string& servingText);
    static std::string recipeEnergyInfoLine(const JuskRecipe& recipe, int64_t energyUnit, const std::string& servingText);
    // The same with the recipe's sums already taken (JuskRecipe::nutrients), so that a row walks
    // the recipe's meals once.
    static std::string recipeCarbsInfoLine(const JuskRecipe& recipe, const JuskRecipe::Nutrients& sums, bool netCarbs,
                                           const std::string& servingText);
    static std::string recipeEnergyInfoLine(const JuskRecipe& recipe, const JuskRecipe::Nutrients& sums,
                                            int64_t energyUnit, const std::string& servingText);
};

// Units written straight after the number, without a blank ("150g"): "g", "serving_g" and their
// texts in the app language.
bool isGramOrServingUnit(const std::string& unit);
