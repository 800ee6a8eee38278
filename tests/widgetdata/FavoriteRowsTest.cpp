// The favourite rows read only as far as a view shows them are the first rows of the whole list.
#include "tests/store/StoreTestSupport.h"

#include "store/JuskRecipe.h"
#include "store/WidgetPersistentStore.h"
#include "widgetdata/WidgetDataStore.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>

namespace {

using json = nlohmann::json;

class FavoriteRowsTest : public storetest::ContainerTest {};

json recipe(const std::string& uuid, const json& name) {
    json r = {{"uuid", uuid}, {"favorite", true}, {"addedToDay", false}};
    if (!name.is_null()) r["name"] = name;
    return r;
}

json favorite(const std::string& uuid, const json& name, const char* type = "Generic") {
    json f = {{"uuid", uuid}, {"type", type},
              {"defaultServingJSON", {{"calories", 90}, {"number_of_units", 1}, {"measurement_description", "egg"}}}};
    if (!name.is_null()) f["name"] = name;
    return f;
}

TEST_F(FavoriteRowsTest, RowsReadInWindowsAreTheFirstRowsOfTheWholeList) {
    // Recipes without a name sort first and give no row, more of them than the first windows
    // hold; equal names (case-insensitively for recipes) in store order; foods of type "My meal"
    // and foods without a name give no row either.
    json recipes = json::array();
    for (int i = 0; i < 15; ++i) recipes.push_back(recipe("R-nameless-" + std::to_string(i), nullptr));
    for (const auto& [uuid, name] : std::vector<std::pair<std::string, std::string>>{
             {"R-soup-1", "Soup"}, {"R-bread", "Bread"}, {"R-soup-2", "soup"}, {"R-soup-3", "Soup"}})
        recipes.push_back(recipe(uuid, name));
    json foods = json::array();
    for (int i = 0; i < 9; ++i) foods.push_back(favorite("F-meal-" + std::to_string(i), "Lunch box", "My meal"));
    foods.push_back(favorite("F-egg-1", "Egg"));
    foods.push_back(favorite("F-nameless", nullptr));
    foods.push_back(favorite("F-apple", "Apple"));
    foods.push_back(favorite("F-egg-2", "Egg"));
    foods.push_back(favorite("F-meal-case", "Lunch box", "my meal"));
    foods.push_back(favorite("F-egg-lower", "egg"));
    foods.push_back(favorite("F-egg-3", "Egg"));
    seedOrFail(json{{"store", {{"JuskRecipe", recipes}, {"FavoriteFood", foods}}}}.dump());

    WidgetDataStore store(std::make_shared<Settings>());
    const auto whole = store.fetchFavoriteWidgetFoods();
    std::vector<std::string> links;
    for (const auto& row : whole) links.push_back(row.addingURL.substr(row.addingURL.rfind('/') + 1));
    ASSERT_EQ(links, (std::vector<std::string>{"R-bread", "R-soup-1", "R-soup-2", "R-soup-3", "F-apple", "F-egg-1",
                                               "F-egg-2", "F-egg-3", "F-meal-case", "F-egg-lower"}));

    // The store leaves out what gives no row, so no window is spent on it.
    auto queries = WidgetPersistentStore::sharedManager();
    std::vector<std::string> listed;
    for (const auto& r : queries->fetchListedFavoriteRecipes(0, 3)) listed.push_back(*r->uuid());
    for (const auto& f : queries->fetchListedFavoriteFoods(1, 3)) listed.push_back(*f->uuid());
    EXPECT_EQ(listed, (std::vector<std::string>{"R-bread", "R-soup-1", "R-soup-2", "F-egg-1", "F-egg-2", "F-egg-3"}));

    for (size_t rows : {0u, 1u, 3u, 4u, 5u, 6u, 9u, 10u, 11u, 40u}) {
        const std::vector<WidgetFood> first(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(std::min(rows, whole.size())));
        EXPECT_EQ(store.fetchFavoriteWidgetFoods(rows), first) << rows;
    }
}

}  // namespace
