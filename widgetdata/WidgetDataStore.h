// Turns what the host app recorded (store, shared preferences, Settings.plist) into the widgets'
// records: the day snapshot and the food widget's lists. A provider makes one for each snapshot or
// timeline request, with a Settings object it has just read, and drops it when it has its answer.
// Runs on the provider's calling thread; reads the store's view context there. Each answer (the
// snapshot, a food list) has one deadline, the stores' read time, for all the reads it makes (and
// no later than a deadline the caller opened for a whole request): an answer that runs past it is
// the one of a container without a store, with one log line.
#pragma once

#include "widgetdata/FoodWidgetData.h"
#include "widgetdata/FourCirclesWidgetData.h"
#include "widgetdata/Nutrients.h"
#include "widgetdata/Settings.h"

#include "store/JuskRecipe.h"

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace coredata {
class ReadDeadline;
}

class JuskDay;
class JuskFoodPresentable;
class JuskAppMeal;
class JuskMeal;

class WidgetDataStore {
public:
    explicit WidgetDataStore(std::shared_ptr<Settings> settings);

    const std::shared_ptr<Settings>& settings() const { return settings_; }

    // Day snapshot. Always present; only its water and fasting parts may be missing.
    std::optional<FourCirclesWidgetData> fourCirclesWidgetData();
    WidgetSettings currentWidgetSettings() const;
    std::shared_ptr<JuskDay> currentDay() const;
    NutrientData makeNutrientData(const std::shared_ptr<JuskDay>& day, NutrientType type,
                                  const WidgetSettings& settings) const;
    std::optional<FastingData> makeFastingData() const;

    using MealShares = std::array<double, 5>;
    static MealShares mealValues(const std::shared_ptr<JuskDay>& day, NutrientType type, const WidgetSettings& settings);
    static MealShares goalShares(const MealShares& values, double goal);
    static MealShares scaledShares(const MealShares& values, double value);

    // Food widget.
    std::vector<WidgetFood> fetchRecentWidgetFoods() const;
    std::vector<WidgetFood> fetchFavoriteWidgetFoods() const;
    // The first `maxRows` rows of fetchFavoriteWidgetFoods(), the same rows, reading only as many
    // favourites as it takes to make them.
    std::vector<WidgetFood> fetchFavoriteWidgetFoods(size_t maxRows) const;
    // "🥑 🥚 🥓 🧀" with carbs priority, else "🥩 🍗 🍖 🥓"; decided on first access, then kept.
    std::optional<std::string> foodWidgetEmojiPlaceholder();
    std::vector<WidgetFood> recipeWidgetFoods(const std::vector<std::shared_ptr<JuskRecipe>>& recipes,
                                              bool isFavorite) const;
    std::vector<WidgetFood> mealWidgetFoods(const std::vector<std::shared_ptr<JuskAppMeal>>& meals,
                                            bool isFavorite) const;
    std::vector<std::shared_ptr<JuskAppMeal>> favoriteFoodMeals() const;
    // The portions of favoriteFoodMeals for the given favourite foods, in their order.
    static std::vector<std::shared_ptr<JuskAppMeal>> favoritePortions(
        const std::vector<std::shared_ptr<JuskFoodPresentable>>& foods);
    static bool isSameFood(const std::shared_ptr<JuskMeal>& listedMeal, const std::shared_ptr<JuskMeal>& meal);

private:
    // The snapshot of `day`, with the fast when `withFast` (without a store there is none).
    FourCirclesWidgetData fourCirclesWidgetData(const std::shared_ptr<JuskDay>& day, bool withFast);
    std::vector<WidgetFood> recentWidgetFoods() const;
    std::vector<WidgetFood> favoriteWidgetFoods() const;
    std::vector<WidgetFood> favoriteWidgetFoods(size_t maxRows) const;
    // Whether an answer was made before `deadline` without a store left out for it; if not, one
    // line says that the answer (named for the line) is the empty one.
    static bool answeredInTime(const coredata::ReadDeadline& deadline, const char* answer);

    // The per-meal values of every nutrient (by NutrientType) in one pass over the day's meals,
    // each meal's serving read once: a day of many meals is read once, not once per nutrient.
    using AllMealShares = std::array<MealShares, kNutrientCount>;
    static AllMealShares allMealValues(const std::shared_ptr<JuskDay>& day, const WidgetSettings& settings);
    // The energy burned by the day's exercises when activities count towards the goals (0 without
    // a day): the day's exercises are read once for every nutrient.
    double burnedCalories(const std::shared_ptr<JuskDay>& day, const WidgetSettings& settings) const;
    NutrientData makeNutrientData(const std::shared_ptr<JuskDay>& day, NutrientType type, const WidgetSettings& settings,
                                  const MealShares& meals, double burned) const;

    // A recipe's sums, walked once for this store's answers: a recipe in both the recent and the
    // favourite list reads its meals once. The recipe is held with them, so its address is not
    // reused while it is a key.
    const JuskRecipe::Nutrients& recipeSums(const std::shared_ptr<JuskRecipe>& recipe) const;

    std::shared_ptr<Settings> settings_;
    std::optional<std::string> foodWidgetEmojiPlaceholder_;
    mutable std::map<const JuskRecipe*, std::pair<std::shared_ptr<JuskRecipe>, JuskRecipe::Nutrients>> recipeSums_;
};
