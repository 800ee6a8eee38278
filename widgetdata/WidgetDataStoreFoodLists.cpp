// The food widget's lists: recently eaten and favourite foods and recipes, each row valued
// against what is left of the day's budget, with the deep link that adds it in the host app.
#include "widgetdata/WidgetDataStore.h"

#include "platform/coredata/ReadDeadline.h"
#include "platform/foundation/PercentEncoding.h"
#include "store/JuskAppMeal.h"
#include "store/JuskDay.h"
#include "store/JuskFood.h"
#include "store/JuskFoodPresentable.h"
#include "store/JuskMeal.h"
#include "store/JuskRecipe.h"
#include "store/JuskServingPresentable.h"
#include "store/SharedPreference.h"
#include "store/WidgetPersistentStore.h"
#include "widgetdata/WidgetFormattingHelper.h"

#include <algorithm>
#include <cstdint>

using foundation::NSNumber;

namespace {

// The link that adds a food or recipe: the list's prefix and the record's id as one path
// segment. Ids are written by the host app and by users' own foods; encoding every character
// outside the unreserved ones keeps a "/", "?", "#" or blank in an id from splitting the link or
// spoiling it, while an ordinary UUID passes unchanged.
std::string addingLink(bool isFavorite, const std::optional<std::string>& uuid) {
    return std::string(HOST_APP_URL_SCHEME) + "://" + (isFavorite ? "widget/favorite/add/" : "widget/recent/add/") +
           foundation::stringByAddingPercentEncodingWithAllowedCharacters(uuid.value_or(""),
                                                                          foundation::URLUnreservedCharacterSet);
}

// What the rows are measured against: the carbohydrate goal with carbs priority, else the energy
// goal in kcal; what is left of it today, never below 0.
struct Budget {
    bool isCarbsPriority = false;
    bool isNetCarbsMode = false;
    double left = 0;
};

bool sameNumber(const NSNumber& a, const NSNumber& b) { return a && b && a.doubleValue() == b.doubleValue(); }

bool sameText(const std::optional<std::string>& a, const std::optional<std::string>& b) { return a && b && *a == *b; }

}  // namespace

static Budget currentBudget(const WidgetDataStore& store) {
    auto& preferences = SharedPreference::shared();
    Budget b;
    b.isCarbsPriority = preferences.isCarbsPriority();
    b.isNetCarbsMode = preferences.isNetCarbsMode();
    auto day = store.currentDay();
    double goal, eaten;
    if (b.isCarbsPriority) {
        goal = store.settings()->goalCarbs();
        eaten = day ? day->currentNetCarbs().doubleValue() : 0.0;
    } else {
        goal = store.settings()->goalCalories();
        eaten = day ? day->currentCalories().doubleValue() : 0.0;
    }
    b.left = goal - eaten > 0 ? goal - eaten : 0;
    return b;
}

std::vector<WidgetFood> WidgetDataStore::fetchRecentWidgetFoods() const {
    coredata::ReadDeadline deadline;
    auto rows = recentWidgetFoods();
    return answeredInTime(deadline, "recent foods") ? rows : std::vector<WidgetFood>{};
}

std::vector<WidgetFood> WidgetDataStore::fetchFavoriteWidgetFoods() const {
    coredata::ReadDeadline deadline;
    auto rows = favoriteWidgetFoods();
    return answeredInTime(deadline, "favourite foods") ? rows : std::vector<WidgetFood>{};
}

std::vector<WidgetFood> WidgetDataStore::fetchFavoriteWidgetFoods(size_t maxRows) const {
    coredata::ReadDeadline deadline;
    auto rows = favoriteWidgetFoods(maxRows);
    return answeredInTime(deadline, "favourite foods") ? rows : std::vector<WidgetFood>{};
}

std::vector<WidgetFood> WidgetDataStore::recentWidgetFoods() const {
    auto store = WidgetPersistentStore::sharedManager();
    std::vector<std::shared_ptr<JuskMeal>> meals;
    if (store) meals = store->fetchRecentMeals();

    std::vector<std::shared_ptr<JuskAppMeal>> portions;
    for (const auto& meal : meals) {
        auto food = meal ? meal->food() : nullptr;
        if (!food || !meal->hasChosenServing()) continue;
        // The meal's serving is its chosen one here (the text is present), parsed once by the meal.
        auto portion = JuskAppMeal::initWithServingQuantity(meal->servingQuantity(),
                                                            JuskFoodPresentable::initWithJuskFood(*food), meal->serving(),
                                                            meal->timestamp(), meal->dailyBreakdown(), std::nullopt);
        if (portion) portions.push_back(std::move(portion));
    }
    // One meal that cannot be shown leaves the whole list empty.
    if (portions.size() != meals.size()) return {};

    std::vector<WidgetFood> rows;
    std::vector<std::shared_ptr<JuskRecipe>> listedRecipes;
    std::vector<std::shared_ptr<JuskMeal>> listedFoodMeals;
    for (size_t i = 0; i < meals.size(); ++i) {
        const auto& meal = meals[i];
        if (auto recipe = meal->associatedRecipe()) {
            bool listed = std::any_of(listedRecipes.begin(), listedRecipes.end(), [&](const auto& l) {
                return sameNumber(l->fatsecretID(), recipe->fatsecretID()) ||
                       sameText(l->userRecipeUUID(), recipe->userRecipeUUID());
            });
            if (listed) continue;
            listedRecipes.push_back(recipe);
            auto r = recipeWidgetFoods({recipe}, false);
            rows.insert(rows.end(), r.begin(), r.end());
        } else {
            bool listed = std::any_of(listedFoodMeals.begin(), listedFoodMeals.end(),
                                      [&](const auto& l) { return isSameFood(l, meal); });
            if (listed) continue;
            listedFoodMeals.push_back(meal);
            auto r = mealWidgetFoods({portions[i]}, false);
            rows.insert(rows.end(), r.begin(), r.end());
        }
    }
    return rows;
}

bool WidgetDataStore::isSameFood(const std::shared_ptr<JuskMeal>& listedMeal, const std::shared_ptr<JuskMeal>& meal) {
    auto a = listedMeal ? listedMeal->food() : nullptr;
    auto b = meal ? meal->food() : nullptr;
    if (!a || !b) return false;
    return sameNumber(a->identifier(), b->identifier()) || sameText(a->userFoodUUID(), b->userFoodUUID());
}

std::vector<WidgetFood> WidgetDataStore::favoriteWidgetFoods() const {
    auto portions = favoriteFoodMeals();
    std::vector<std::shared_ptr<JuskRecipe>> recipes;
    if (auto store = WidgetPersistentStore::sharedManager()) recipes = store->fetchFavoriteRecipes();
    auto rows = recipeWidgetFoods(recipes, true);
    auto foods = mealWidgetFoods(portions, true);
    rows.insert(rows.end(), foods.begin(), foods.end());
    return rows;
}

// Appends the rows that `build` makes of the records that `read(offset, limit)` gives, window by
// window, until `rows` holds `maxRows` or the records run out. Records that give no row (a link
// that cannot be made, say) are why one window may not be enough: the first asks for as many records as rows are
// still wanted, each next one for twice as many as the last, up to kLargestWindow.
template <class Read, class Build>
static void appendRowsInWindows(std::vector<WidgetFood>& rows, size_t maxRows, Read read, Build build) {
    constexpr uint64_t kLargestWindow = 4096;
    uint64_t offset = 0;
    uint64_t window = maxRows > rows.size() ? maxRows - rows.size() : 0;
    while (rows.size() < maxRows) {
        auto records = read(offset, window);
        auto made = build(records);
        rows.insert(rows.end(), made.begin(), made.end());
        if (records.size() < window) break;
        offset += records.size();
        window = std::min(window * 2, kLargestWindow);
    }
    if (rows.size() > maxRows) rows.resize(maxRows);
}

std::vector<WidgetFood> WidgetDataStore::favoriteWidgetFoods(size_t maxRows) const {
    std::vector<WidgetFood> rows;
    auto store = WidgetPersistentStore::sharedManager();
    if (!store) return rows;
    appendRowsInWindows(
        rows, maxRows, [&](uint64_t offset, uint64_t limit) { return store->fetchListedFavoriteRecipes(offset, limit); },
        [&](const auto& recipes) { return recipeWidgetFoods(recipes, true); });
    appendRowsInWindows(
        rows, maxRows, [&](uint64_t offset, uint64_t limit) { return store->fetchListedFavoriteFoods(offset, limit); },
        [&](const auto& foods) { return mealWidgetFoods(favoritePortions(foods), true); });
    return rows;
}

std::vector<std::shared_ptr<JuskAppMeal>> WidgetDataStore::favoriteFoodMeals() const {
    auto store = WidgetPersistentStore::sharedManager();
    if (!store) return {};
    return favoritePortions(store->fetchFavoriteFoods());
}

std::vector<std::shared_ptr<JuskAppMeal>> WidgetDataStore::favoritePortions(const std::vector<JuskFoodPresentable::Ptr>& foods) {
    std::vector<std::shared_ptr<JuskAppMeal>> portions;
    for (const auto& food : foods) {
        if (!food || food->type() == "My meal") continue;
        NSNumber quantity = food->defaultServing() ? food->defaultServing()->numberOfUnits() : NSNumber();
        if (auto portion = JuskAppMeal::initWithServingQuantity(quantity, food, nullptr, std::nullopt, NSNumber(),
                                                                std::nullopt)) {
            portions.push_back(std::move(portion));
        }
    }
    return portions;
}

const JuskRecipe::Nutrients& WidgetDataStore::recipeSums(const std::shared_ptr<JuskRecipe>& recipe) const {
    auto it = recipeSums_.find(recipe.get());
    if (it == recipeSums_.end()) it = recipeSums_.emplace(recipe.get(), std::make_pair(recipe, recipe->nutrients())).first;
    return it->second.second;
}

std::vector<WidgetFood> WidgetDataStore::recipeWidgetFoods(const std::vector<std::shared_ptr<JuskRecipe>>& recipes,
                                                           bool isFavorite) const {
    if (recipes.empty()) return {};
    const Budget budget = currentBudget(*this);
    const int64_t energyUnit = static_cast<int64_t>(Settings::sharedSettings().energyUnit());
    std::vector<WidgetFood> rows;
    for (const auto& recipe : recipes) {
        if (!recipe) continue;
        auto name = recipe->name();
        if (!name) continue;
        // The recipe's meals are walked once for the row's value and its info line.
        const JuskRecipe::Nutrients& sums = recipeSums(recipe);
        double factor = recipe->eatenShare();
        double nutrient = budget.isCarbsPriority
                              ? (budget.isNetCarbsMode ? sums.netCarbs : sums.carbs).doubleValue()
                              : sums.calories.doubleValue();
        double value = factor * nutrient;
        auto link = urlWithString(addingLink(isFavorite, recipe->uuid()));
        if (!link) continue;
        auto servingText = WidgetFormattingHelper::recipeServingText(*recipe);
        auto info = budget.isCarbsPriority
                        ? WidgetFormattingHelper::recipeCarbsInfoLine(*recipe, sums, budget.isNetCarbsMode, servingText)
                        : WidgetFormattingHelper::recipeEnergyInfoLine(*recipe, sums, energyUnit, servingText);
        bool own = recipe->isUserRecipe() && recipe->isUserRecipe().doubleValue() != 0;
        rows.push_back(WidgetFood{*name, info, value > budget.left, !own, own, *link});
    }
    return rows;
}

std::vector<WidgetFood> WidgetDataStore::mealWidgetFoods(const std::vector<std::shared_ptr<JuskAppMeal>>& meals,
                                                         bool isFavorite) const {
    if (meals.empty()) return {};
    const Budget budget = currentBudget(*this);
    const int64_t energyUnit = static_cast<int64_t>(Settings::sharedSettings().energyUnit());
    std::vector<WidgetFood> rows;
    for (const auto& portion : meals) {
        if (!portion || !portion->food() || !portion->food()->name()) continue;
        const auto& food = *portion->food();
        double value = (budget.isCarbsPriority ? (budget.isNetCarbsMode ? portion->netCarbs() : portion->carbs())
                                               : portion->calories())
                           .doubleValue();
        auto link = urlWithString(addingLink(isFavorite, food.uuid()));
        if (!link) continue;
        auto servingText = WidgetFormattingHelper::foodServingText(*portion);
        auto metricText = WidgetFormattingHelper::foodMetricAmountText(*portion);
        auto info = budget.isCarbsPriority
                        ? WidgetFormattingHelper::foodCarbsInfoLine(*portion, budget.isNetCarbsMode, servingText, metricText)
                        : WidgetFormattingHelper::foodEnergyInfoLine(*portion, energyUnit, servingText, metricText);
        rows.push_back(WidgetFood{*food.name(), info, value > budget.left, false, food.customFood().boolValue(), *link});
    }
    return rows;
}

std::optional<std::string> WidgetDataStore::foodWidgetEmojiPlaceholder() {
    if (!foodWidgetEmojiPlaceholder_) {
        foodWidgetEmojiPlaceholder_ = SharedPreference::shared().isCarbsPriority() ? "🥑 🥚 🥓 🧀" : "🥩 🍗 🍖 🥓";
    }
    return foodWidgetEmojiPlaceholder_;
}
