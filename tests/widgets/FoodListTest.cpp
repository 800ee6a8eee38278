// The food widget's recent and favourite rows, over containers the host app wrote.
#include "ExtensionHarness.h"

namespace {

using harness::json;

const std::string kScheme = HOST_APP_URL_SCHEME;

class FoodListTest : public harness::ExtensionTest {
protected:
    json foodData(const json& description) { return snapshotData(description, "Food Widget"); }
};

json serving(double calories, double carbs = 0) {
    return {{"calories", calories}, {"carbohydrate", carbs}, {"number_of_units", 1},
            {"measurement_description", "serving"}};
}

json food(const char* ref, const char* name, int identifier, json changes = json::object()) {
    json f = {{"ref", ref}, {"name", name}, {"uuid", std::string("F-") + ref}, {"identifier", identifier},
              {"defaultServingJSON", serving(100)}};
    for (auto& [k, v] : changes.items()) {
        if (v.is_null()) f.erase(k); else f[k] = v;
    }
    return f;
}

json eaten(const char* foodRef, const char* time, double calories, json changes = json::object()) {
    json m = {{"juskDay", "d0"}, {"food", foodRef}, {"timestamp", time}, {"servingQuantity", 1},
              {"dailyBreakdown", 1}, {"chosenServingJSON", serving(calories)}};
    m.update(changes);
    return m;
}

std::vector<std::string> names(const json& rows) {
    std::vector<std::string> n;
    for (const auto& r : rows) n.push_back(r["name"]);
    return n;
}

TEST_F(FoodListTest, OneMealWithoutAServingEmptiesTheRecentListOnly) {
    auto d = harness::baseDescription();
    d["store"]["JuskFood"] = {food("egg", "Egg", 1), food("ham", "Ham", 2)};
    d["store"]["JuskMeal"] = {eaten("egg", "today 08:00", 70), eaten("ham", "today 09:00", 120)};
    d["store"]["FavoriteFood"] = {{{"name", "Cheese"}, {"uuid", "FAV-1"}, {"defaultServingJSON", serving(110)}}};
    auto data = foodData(d);
    EXPECT_EQ(names(data["recentFoods"]), (std::vector<std::string>{"Ham", "Egg"}));
    EXPECT_EQ(names(data["favoriteFoods"]), std::vector<std::string>{"Cheese"});

    d["store"]["JuskMeal"][0].erase("chosenServingJSON");
    data = foodData(d);
    EXPECT_TRUE(data["recentFoods"].empty());
    EXPECT_EQ(names(data["favoriteFoods"]), std::vector<std::string>{"Cheese"});
}

TEST_F(FoodListTest, EachRecipeAndEachFoodIsListedOnceAtItsNewestMeal) {
    auto d = harness::baseDescription();
    d["store"]["JuskFood"] = {food("egg", "Egg", 1), food("egg2", "Egg again", 1), food("ham", "Ham", 2),
                              food("own", "Own bread", 0, {{"identifier", nullptr}, {"userFoodUUID", "U-1"}}),
                              food("own2", "Own bread 2", 0, {{"identifier", nullptr}, {"userFoodUUID", "U-1"}})};
    d["store"]["JuskRecipe"] = {
        {{"ref", "soup"}, {"name", "Soup"}, {"uuid", "R-1"}, {"fatsecretID", 7}},
        {{"ref", "stew"}, {"name", "Stew"}, {"uuid", "R-2"}, {"fatsecretID", 8}, {"userRecipeUUID", "UR-1"}},
        {{"ref", "stew2"}, {"name", "Stew copy"}, {"uuid", "R-3"}, {"fatsecretID", 9}, {"userRecipeUUID", "UR-1"}}};
    d["store"]["JuskMeal"] = {
        eaten("egg", "today 11:00", 140, {{"servingQuantity", 2}}),
        eaten("ham", "today 10:30", 120, {{"associatedRecipe", "soup"}}),
        eaten("egg2", "today 10:00", 70),  // same identifier as Egg: already listed
        eaten("ham", "today 09:30", 120, {{"associatedRecipe", "stew"}}),
        eaten("ham", "today 09:00", 120),
        eaten("ham", "today 08:30", 120, {{"associatedRecipe", "soup"}}),
        eaten("ham", "today 08:00", 120, {{"associatedRecipe", "stew2"}}),  // same userRecipeUUID as Stew
        eaten("own", "today 07:30", 50),
        eaten("own2", "today 07:00", 50),  // same userFoodUUID
        eaten("ham", "today 06:30", 120, {{"associatedRecipe", "soup"}}),
    };
    auto rows = foodData(d)["recentFoods"];
    EXPECT_EQ(names(rows), (std::vector<std::string>{"Egg", "Soup", "Stew", "Ham", "Own bread"}));
    for (const auto& r : rows) {
        EXPECT_EQ(r["addingURL"].get<std::string>().rfind(kScheme + "://widget/recent/add/", 0), 0u) << r["name"];
    }
    EXPECT_EQ(rows[0]["addingURL"], kScheme + "://widget/recent/add/F-egg");
    EXPECT_EQ(rows[1]["addingURL"], kScheme + "://widget/recent/add/R-1");

    // The Egg row shows its newest portion: the same row as when only that meal was logged.
    auto only = d;
    only["store"]["JuskMeal"] = {d["store"]["JuskMeal"][0]};
    EXPECT_EQ(foodData(only)["recentFoods"][0], rows[0]);
}

TEST_F(FoodListTest, RowsAreMeasuredAgainstWhatIsLeftOfTheGoal) {
    struct Case {
        const char* what;
        bool carbsPriority;
        json day;
        json settings;
        // favourite recipes: name -> (calories, carbs) of their one ingredient
        std::vector<std::tuple<const char*, double, double>> recipes;
        std::vector<std::pair<const char*, bool>> overGoal;
    };
    const std::vector<Case> cases = {
        {"energy: 500 kcal left", false, {{"currentCalories", 1500}}, {{"goalCalories", 2000}},
         {{"Big", 600, 0}, {"Fits", 500, 0}}, {{"Big", true}, {"Fits", false}}},
        {"carbs: nothing left", true, {{"currentNetCarbs", 40}}, {{"goalNetCarbs", 31}},
         {{"Bread", 200, 12}, {"Bacon", 300, 0}}, {{"Bacon", false}, {"Bread", true}}},
        {"carbs: without a day everything is left", true, json::object(), {{"goalNetCarbs", 31}},
         {{"Bread", 200, 12}, {"Cake", 300, 40}}, {{"Bread", false}, {"Cake", true}}},
    };
    for (const auto& c : cases) {
        auto d = harness::baseDescription();
        d["defaults"]["is_carbs_priority"] = c.carbsPriority;
        d["store"]["JuskDay"][0].update(c.day);
        if (c.day.empty()) d["store"]["JuskDay"][0]["date"] = "today-1";
        d["settings"].update(c.settings);
        d["store"]["JuskFood"] = {food("x", "Ingredient", 1)};
        for (const auto& [name, kcal, carbs] : c.recipes) {
            std::string ref = std::string("r-") + name;
            d["store"]["JuskRecipe"].push_back(
                {{"ref", ref}, {"name", name}, {"uuid", ref}, {"favorite", true}, {"addedToDay", false}});
            d["store"]["JuskMeal"].push_back({{"recipe", ref}, {"food", "x"}, {"servingQuantity", 1},
                                              {"chosenServingJSON", serving(kcal, carbs)}});
        }
        auto rows = foodData(d)["favoriteFoods"];
        ASSERT_EQ(rows.size(), c.overGoal.size()) << c.what;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]["name"], c.overGoal[i].first) << c.what;
            EXPECT_EQ(rows[i]["isOverGoal"], c.overGoal[i].second) << c.what << ": " << c.overGoal[i].first;
            EXPECT_EQ(rows[i]["isRecipe"], true) << c.what;
        }
    }
}

TEST_F(FoodListTest, FavouriteRowsAndTheirLinks) {
    auto d = harness::baseDescription();
    d["store"]["JuskFood"] = {food("x", "Ingredient", 1)};
    d["store"]["JuskRecipe"] = {
        {{"ref", "a"}, {"name", "apple pie"}, {"uuid", "R-A"}, {"favorite", true}, {"addedToDay", false}, {"isUserRecipe", false}},
        {{"ref", "b"}, {"name", "Spaced id"}, {"uuid", "R B"}, {"favorite", true}, {"addedToDay", false}},
        {{"ref", "c"}, {"name", "Curry"}, {"favorite", true}, {"addedToDay", false}, {"isUserRecipe", true}},
        {{"ref", "d"}, {"uuid", "R-D"}, {"favorite", true}, {"addedToDay", false}},  // no name
        {{"ref", "e"}, {"name", "Eaten"}, {"uuid", "R-E"}, {"favorite", true}, {"addedToDay", true}}};
    d["store"]["FavoriteFood"] = {
        {{"name", "Lunch"}, {"uuid", "M-1"}, {"type", "My meal"}, {"defaultServingJSON", serving(400)}},
        {{"name", "Lunch box"}, {"uuid", "M-2"}, {"type", "my meal"}, {"defaultServingJSON", serving(400)}},
        {{"name", "Almonds"}, {"uuid", "N-1"}, {"customFood", true}, {"defaultServingJSON", serving(160)}}};
    auto rows = foodData(d)["favoriteFoods"];
    ASSERT_EQ(names(rows), (std::vector<std::string>{"apple pie", "Curry", "Spaced id", "Almonds", "Lunch box"}));
    EXPECT_EQ(rows[0]["addingURL"], kScheme + "://widget/favorite/add/R-A");
    EXPECT_EQ(rows[0]["isRecipe"], true);
    EXPECT_EQ(rows[0]["isMyRecipe"], false);
    EXPECT_EQ(rows[1]["addingURL"], kScheme + "://widget/favorite/add/");
    EXPECT_EQ(rows[1]["isRecipe"], false);
    EXPECT_EQ(rows[1]["isMyRecipe"], true);
    EXPECT_EQ(rows[2]["addingURL"], kScheme + "://widget/favorite/add/R%20B");  // the blank is encoded
    EXPECT_EQ(rows[3]["isRecipe"], false);
    EXPECT_EQ(rows[3]["isMyRecipe"], true);
    EXPECT_EQ(rows[4]["isMyRecipe"], false);
    for (const auto& r : rows) EXPECT_FALSE(r["info"].get<std::string>().empty()) << r["name"];
}

// A recipe recorded with 0 portions is one whole portion: a finite value measured against the
// goal and a number in its info line, as with a count of 1.
TEST_F(FoodListTest, ARecipeOfNoPortionsCountsAsOnePortion) {
    for (bool carbsPriority : {false, true}) {
        SCOPED_TRACE(carbsPriority);
        auto d = harness::baseDescription();
        d["defaults"]["is_carbs_priority"] = carbsPriority;
        d["store"]["JuskDay"][0].update({{"currentCalories", 1500}, {"currentNetCarbs", 10}});
        d["store"]["JuskFood"] = {food("x", "Ingredient", 1)};
        for (auto [name, portions] : {std::pair{"A one", 1}, std::pair{"B none", 0}}) {
            std::string ref = std::string("r-") + name;
            d["store"]["JuskRecipe"].push_back({{"ref", ref}, {"name", name}, {"uuid", "R-" + std::to_string(portions)},
                                                {"favorite", true}, {"addedToDay", false}, {"portionCount", portions},
                                                {"eatenServingQuantity", 1}});
            d["store"]["JuskMeal"].push_back({{"recipe", ref}, {"food", "x"}, {"servingQuantity", 1},
                                              {"chosenServingJSON", serving(300, 5)}});
        }
        auto rows = foodData(d)["favoriteFoods"];
        ASSERT_EQ(names(rows), (std::vector<std::string>{"A one", "B none"}));
        EXPECT_EQ(rows[1]["info"], rows[0]["info"]);
        EXPECT_NE(rows[1]["info"].get<std::string>().find(carbsPriority ? "5" : "300"), std::string::npos)
            << rows[1]["info"];
        EXPECT_EQ(rows[1]["isOverGoal"], false);  // 300 of 500 kcal left, 5 of 15 g
        EXPECT_EQ(rows[0]["isOverGoal"], false);
    }
}

// An id goes into its link as one path segment: whatever it holds, the link has no query, no
// fragment and no path segment of its own beyond the id, and it gives the id back when decoded.
TEST_F(FoodListTest, IdsGoIntoTheirLinksAsOnePathSegment) {
    struct Case { const char* uuid; const char* segment; };
    const Case cases[] = {
        {"3F2504E0-4F89-11D3-9A0C-0305E82C3301", "3F2504E0-4F89-11D3-9A0C-0305E82C3301"},  // as before
        {"x&y=1#f?q/../z", "x%26y%3D1%23f%3Fq%2F..%2Fz"},
        {"caf\xC3\xA9 au lait", "caf%C3%A9%20au%20lait"},
        {"50%", "50%25"},
        {"\"quoted\"", "%22quoted%22"},
    };
    // The favourites as favourite recipes, then as favourite foods (each list alone fits the six
    // rows a view shows), then the recent list of both.
    enum class Source { favouriteRecipes, favouriteFoods, recent };
    for (Source source : {Source::favouriteRecipes, Source::favouriteFoods, Source::recent}) {
        const bool favourite = source != Source::recent;
        auto d = harness::baseDescription();
        json recipes = json::array(), foods = json::array(), meals = json::array();
        int n = 0;
        for (const auto& c : cases) {
            std::string ref = std::to_string(n++);
            json recipe = {{"ref", "r" + ref}, {"name", "Recipe " + ref}, {"uuid", c.uuid}, {"fatsecretID", n}};
            json ingredient = food(("f" + ref).c_str(), ("Food " + ref).c_str(), n, {{"uuid", c.uuid}});
            if (source == Source::favouriteRecipes) {
                recipe.update({{"favorite", true}, {"addedToDay", false}});
            } else if (source == Source::favouriteFoods) {
                d["store"]["FavoriteFood"].push_back(
                    {{"name", "Food " + ref}, {"uuid", c.uuid}, {"defaultServingJSON", serving(100)}});
            } else {
                meals.push_back(eaten(("f" + ref).c_str(), "today 08:00", 100));
                meals.push_back(eaten(("f" + ref).c_str(), "today 09:00", 100, {{"associatedRecipe", "r" + ref}}));
            }
            recipes.push_back(recipe);
            foods.push_back(ingredient);
        }
        d["store"]["JuskRecipe"] = recipes;
        d["store"]["JuskFood"] = foods;
        if (!favourite) d["store"]["JuskMeal"] = meals;
        auto rows = foodData(d)[favourite ? "favoriteFoods" : "recentFoods"];
        ASSERT_EQ(rows.size(), (favourite ? 1 : 2) * std::size(cases)) << static_cast<int>(source);
        const std::string prefix = kScheme + (favourite ? "://widget/favorite/add/" : "://widget/recent/add/");
        for (const auto& row : rows) {
            std::string name = row["name"], link = row["addingURL"];
            SCOPED_TRACE(name + " " + link);
            const Case& c = cases[std::stoi(name.substr(name.find(' ') + 1))];
            EXPECT_EQ(link, prefix + c.segment);
            EXPECT_EQ(link.find_first_of("?# "), std::string::npos);
            EXPECT_EQ(link.rfind('/'), prefix.size() - 1);
        }
    }
}

TEST_F(FoodListTest, EmptyListTextFollowsTheCarbsPriority) {
    auto d = harness::baseDescription();
    EXPECT_EQ(foodData(d)["emojiPlaceholder"], "🥩 🍗 🍖 🥓");
    d["defaults"]["is_carbs_priority"] = true;
    auto text = foodData(d)["emojiPlaceholder"].get<std::string>();
    EXPECT_EQ(text, "🥑 🥚 🥓 🧀");
    EXPECT_EQ(text.size(), 19u);
}

}  // namespace
