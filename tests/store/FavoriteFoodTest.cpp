#include "tests/store/EntityTestSupport.h"

#include "store/FavoriteFood.h"
#include "store/JuskFood.h"

#include <gtest/gtest.h>

using storetest::EntityFactory;

namespace {

TEST(FavoriteFoodTest, ServingPartOfTheDescription) {
    struct Case {
        const char* description;
        const char* serving;
    };
    const Case cases[] = {
        {"Per 100g - Calories: 52kcal | Fat: 0.17g", "100g"},
        {"Per 1 cup (240 ml) - Calories: 54kcal", "1 cup (240 ml)"},
        {"Per\t 2 slices \t", "2 slices"},        // no hyphen: the whole text less its first three characters
        {"Per 1 large-egg - Calories: 72kcal", "1 large"},  // the first hyphen ends the serving
        {"Pro 30 g", "30 g"},
        {"Pe", ""},                                // too short for the lead word
        {"Per", ""},
        {"Ещё 100 г - Калории: 52", "100 г"},      // characters, not bytes
    };
    EntityFactory f;
    for (const auto& c : cases) {
        auto food = f.make<FavoriteFood>("FavoriteFood", {{"foodDescription", std::string(c.description)}});
        EXPECT_EQ(food->descriptionServing(), std::optional<std::string>(c.serving)) << c.description;
    }
    EXPECT_EQ(f.make<FavoriteFood>("FavoriteFood")->descriptionServing(), std::nullopt);
}

TEST(FavoriteFoodTest, ServingsAreParsedUntilThereAreSome) {
    EntityFactory f;
    auto food = f.make<FavoriteFood>("FavoriteFood");
    EXPECT_TRUE(food->sortedServings().empty());
    // Nothing was kept, so servings written later are found on the next call.
    food->setString("servingsJSON", std::string(R"([{"serving_id": 1, "calories": 10}, {"serving_id": 2, "calories": 20}])"));
    EXPECT_EQ(food->sortedServings().size(), 2u);
    // Once there are servings they stay as they were parsed.
    food->setString("servingsJSON", std::string("[]"));
    EXPECT_EQ(food->sortedServings().size(), 2u);
}

TEST(FavoriteFoodTest, CatalogueFoodHasFixedAnswers) {
    EntityFactory f;
    auto food = f.make<JuskFood>("JuskFood", {{"servingsJSON", std::string(R"([{"calories": 10}])")},
                                              {"foodDescription", std::string("Per 100g - Calories: 52kcal")}});
    EXPECT_TRUE(food->sortedServings().empty());
    EXPECT_FALSE(food->descriptionCalories().has_value());
    EXPECT_EQ(food->descriptionServing(), "");
}

}  // namespace
