#include "tests/store/EntityTestSupport.h"

#include "store/JuskFood.h"
#include "store/JuskMeal.h"
#include "store/JuskRecipe.h"
#include "store/JuskServingPresentable.h"

#include "platform/foundation/NSLog.h"

#include <gtest/gtest.h>

using foundation::LogCapture;
using foundation::NSNumber;
using storetest::EntityFactory;

namespace {

std::shared_ptr<JuskMeal> meal(EntityFactory& f, double quantity, const char* chosen) {
    if (chosen) return f.make<JuskMeal>("JuskMeal", {{"servingQuantity", quantity}, {"chosenServingJSON", std::string(chosen)}});
    return f.make<JuskMeal>("JuskMeal", {{"servingQuantity", quantity}});
}

TEST(JuskMealTest, NutrientsScaleWithTheQuantityOfUnits) {
    EntityFactory f;
    auto m = meal(f, 2, R"({"number_of_units": 4, "carbohydrate": 10, "fat": 6, "calories": 90, "protein": "3.5",
                            "fiber": 2, "sugar_alcohols": 1})");
    EXPECT_EQ(m->quantityCoef(), 0.5f);
    EXPECT_EQ(m->carbs().floatValue(), 5.0f);
    EXPECT_EQ(m->fat().floatValue(), 3.0f);
    EXPECT_EQ(m->calories().floatValue(), 45.0f);
    EXPECT_EQ(m->protein().floatValue(), 1.75f);
    EXPECT_EQ(m->fiber().floatValue(), 1.0f);
    EXPECT_EQ(m->sugarAlcohols().floatValue(), 0.5f);
    EXPECT_EQ(m->netCarbs().floatValue(), 3.5f);
}

TEST(JuskMealTest, CoefficientFallsBackToTheQuantityWithoutUnits) {
    EntityFactory f;
    for (const char* chosen : {R"({"number_of_units": 0, "carbohydrate": 10})", R"({"carbohydrate": 10})"}) {
        auto m = meal(f, 3, chosen);
        EXPECT_EQ(m->quantityCoef(), 3.0f) << chosen;
        EXPECT_EQ(m->carbs().floatValue(), 30.0f) << chosen;
    }
}

TEST(JuskMealTest, ComputedInSinglePrecision) {
    EntityFactory f;
    auto m = meal(f, 0.7, R"({"number_of_units": 3, "calories": 123.456, "carbohydrate": 9.87, "fiber": 1.23})");
    const float coef = 0.7f / 3.0f;
    EXPECT_EQ(m->calories(), NSNumber::withFloat(coef * 123.456f));
    EXPECT_EQ(m->netCarbs(), NSNumber::withFloat(((9.87f - 1.23f) - 0.0f) * coef));
}

TEST(JuskMealTest, ServingFallbacks) {
    EntityFactory f;
    auto food = f.make<JuskFood>("JuskFood", {{"defaultServingJSON", std::string(R"({"number_of_units": 100, "calories": 250})")}});

    // No chosen serving: the food's default serving.
    auto byDefault = meal(f, 50, nullptr);
    byDefault->setObject("food", food);
    EXPECT_EQ(byDefault->calories().floatValue(), 125.0f);

    // Neither: the empty serving, so nothing is eaten whatever the quantity.
    auto bare = meal(f, 7, nullptr);
    ASSERT_NE(bare->serving(), nullptr);
    EXPECT_TRUE(bare->serving()->isEmptyServing());
    EXPECT_EQ(bare->quantityCoef(), 7.0f);
    EXPECT_EQ(bare->calories().floatValue(), 0.0f);

    // A chosen text that does not parse: no serving at all, and the default is not tried.
    for (const char* broken : {"", "{not json"}) {
        LogCapture log;
        auto m = meal(f, 2, broken);
        m->setObject("food", food);
        EXPECT_EQ(m->serving(), nullptr) << broken;
        EXPECT_EQ(m->calories().floatValue(), 0.0f);
        EXPECT_EQ(m->netCarbs().floatValue(), 0.0f);
        EXPECT_EQ(m->quantityCoef(), 2.0f);
        ASSERT_FALSE(log.lines().empty());
        EXPECT_EQ(log.lines()[0].rfind("JSON parsing error: ", 0), 0u) << log.lines()[0];
    }
}

TEST(JuskMealTest, NetCarbsSubtractOnlyPositiveSugarAlcoholsAndMayBeNegative) {
    struct Case {
        const char* serving;
        float netCarbs;
    };
    const Case cases[] = {
        {R"({"number_of_units": 1, "carbohydrate": 10, "fiber": 3, "sugar_alcohols": 2})", 5.0f},
        {R"({"number_of_units": 1, "carbohydrate": 10, "fiber": 3, "sugar_alcohols": 0})", 7.0f},
        {R"({"number_of_units": 1, "carbohydrate": 10, "fiber": 3, "sugar_alcohols": -2})", 7.0f},
        {R"({"number_of_units": 1, "carbohydrate": 5, "fiber": 8})", -3.0f},
    };
    EntityFactory f;
    for (const auto& c : cases) EXPECT_EQ(meal(f, 1, c.serving)->netCarbs().floatValue(), c.netCarbs) << c.serving;
}

TEST(JuskMealTest, AllNutrientsAtOnceAreTheGettersOneByOne) {
    EntityFactory f;
    auto food = f.make<JuskFood>("JuskFood", {{"defaultServingJSON", std::string(R"({"number_of_units": 100, "calories": 250,
                                                                                     "carbohydrate": 4, "fat": 20})")}});
    struct Case {
        double quantity;
        const char* chosen;  // nullptr: the food's default serving
    };
    const Case cases[] = {
        {2, R"({"number_of_units": 4, "carbohydrate": 10, "fat": 6, "calories": 90, "protein": 3.5, "fiber": 2,
                "sugar_alcohols": 1})"},
        {0.7, R"({"number_of_units": 3, "calories": 123.456, "carbohydrate": 9.87, "fiber": 1.23, "protein": 7.1,
                  "fat": 0.3})"},
        {1, R"({"number_of_units": 1, "carbohydrate": 5, "fiber": 8})"},
        {50, nullptr},
        {2, "{not json"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        auto m = meal(f, c.quantity, c.chosen);
        m->setObject("food", food);
        const auto n = m->nutrients();
        const char* which = c.chosen ? c.chosen : "default";
        EXPECT_EQ(n.calories, m->calories()) << which;
        EXPECT_EQ(n.protein, m->protein()) << which;
        EXPECT_EQ(n.carbs, m->carbs()) << which;
        EXPECT_EQ(n.netCarbs, m->netCarbs()) << which;
        EXPECT_EQ(n.fat, m->fat()) << which;
    }
}

// A meal reads its serving text once however many of its nutrients are asked for: a text that
// does not parse, or is too long to read, logs one line for all of them. A changed text is read
// again.
TEST(JuskMealTest, ServingTextIsReadOncePerText) {
    EntityFactory f;
    const std::string tooLong = R"({"calories": 100, "number_of_units": 1)" +
                                std::string(JuskServingPresentable::kLargestServingText, ' ') + "}";
    struct Case {
        const char* what;
        std::string chosen;
        float calories;
        size_t lines;
    };
    const Case cases[] = {
        {"a serving", R"({"calories": 100, "number_of_units": 2})", 50.0f, 0},
        {"a damaged serving", "{not json", 0.0f, 1},
        {"a serving too long to read", tooLong, 0.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        auto m = f.make<JuskMeal>("JuskMeal", {{"servingQuantity", 1.0}, {"chosenServingJSON", c.chosen}});
        for (int round = 0; round < 3; ++round) {
            EXPECT_EQ(m->calories().floatValue(), c.calories);
            const float eaten = m->carbs().floatValue() + m->netCarbs().floatValue() + m->fat().floatValue() +
                                m->protein().floatValue() + m->fiber().floatValue() + m->sugarAlcohols().floatValue() +
                                m->nutrients().calories.floatValue();
            EXPECT_EQ(eaten, c.calories);  // only calories in these servings
            EXPECT_EQ(m->quantityCoef(), c.lines == 0 ? 0.5f : 1.0f);
            EXPECT_EQ(m->serving() != nullptr, c.lines == 0);
        }
        EXPECT_EQ(log.lines().size(), c.lines);
        // Another text is another serving.
        m->setString("chosenServingJSON", R"({"calories": 30, "number_of_units": 1})");
        EXPECT_EQ(m->calories().floatValue(), 30.0f);
        m->setString("chosenServingJSON", c.chosen);
        EXPECT_EQ(m->calories().floatValue(), c.calories);
        EXPECT_EQ(log.lines().size(), 2 * c.lines);
    }
}

// One walk over the meals gives every sum the getters give one by one.
TEST(JuskMealTest, RecipeSumsAtOnceAreTheGettersOneByOne) {
    EntityFactory f;
    for (const char* source : {"ingredients", "eatenMeals"}) {
        SCOPED_TRACE(source);
        auto recipe = f.make<JuskRecipe>("JuskRecipe");
        recipe->addObject(source, meal(f, 1.3, R"({"number_of_units": 2, "calories": 301.7, "carbohydrate": 4.1,
                                                  "fiber": 5.3, "protein": 7.7, "fat": 1.9, "sugar_alcohols": 0.4})"));
        recipe->addObject(source, meal(f, 0.7, R"({"number_of_units": 1, "calories": 88.8, "carbohydrate": 12.2,
                                                  "fat": 3.3})"));
        recipe->addObject(source, meal(f, 2, "{damaged"));
        const auto sums = recipe->nutrients();
        EXPECT_EQ(sums.calories, recipe->calories());
        EXPECT_EQ(sums.protein, recipe->protein());
        EXPECT_EQ(sums.carbs, recipe->carbs());
        EXPECT_EQ(sums.netCarbs, recipe->netCarbs());
        EXPECT_EQ(sums.fat, recipe->fat());
        EXPECT_NE(sums.calories.doubleValue(), 0.0);
    }
}

TEST(JuskMealTest, RecipeReportsWhatWasEatenElseItsIngredients) {
    EntityFactory f;
    auto recipe = f.make<JuskRecipe>("JuskRecipe");
    double ingredientsTotal = 0.0;  // each meal's single-precision amount, summed in double precision
    for (float q : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f}) {
        recipe->addObject("ingredients", meal(f, q, R"({"number_of_units": 1, "calories": 10.1})"));
        ingredientsTotal += static_cast<double>(q * 10.1f);
    }
    EXPECT_EQ(recipe->calories().doubleValue(), ingredientsTotal);

    recipe->addObject("eatenMeals", meal(f, 1, R"({"number_of_units": 2, "calories": 300, "carbohydrate": 4, "fiber": 5})"));
    recipe->addObject("eatenMeals", meal(f, 2, R"({"number_of_units": 2, "calories": 300, "carbohydrate": 4, "fiber": 5})"));
    EXPECT_EQ(recipe->calories().doubleValue(), 450.0);
    EXPECT_EQ(recipe->netCarbs().doubleValue(), -1.5);

    EXPECT_EQ(f.make<JuskRecipe>("JuskRecipe")->calories().doubleValue(), 0.0);
}

// Once saved, a recipe's meals are read straight from the store, a record at a time, without
// objects: every sum is the one the objects gave, and a text met again is parsed (and logged)
// once per walk instead of once per meal.
TEST(JuskMealTest, RecipeSumsReadFromTheStoreAreThoseOfTheObjects) {
    EntityFactory f;
    auto food = f.make<JuskFood>("JuskFood", {{"defaultServingJSON", std::string(R"({"number_of_units": 2, "calories": 55.5,
                                                                                    "carbohydrate": 3.3, "fat": 1.1})")}});
    auto eaten = f.make<JuskRecipe>("JuskRecipe");
    const char* servings[] = {R"({"number_of_units": 3, "calories": 301.7, "carbohydrate": 4.1, "fiber": 5.3,
                                  "protein": 7.7, "fat": 1.9, "sugar_alcohols": 0.4})",
                              R"({"number_of_units": 0, "calories": 88.8, "carbohydrate": 12.2, "fat": 3.3})",
                              "{damaged", "{damaged", "{damaged", "", nullptr};
    for (const char* chosen : servings) eaten->addObject("eatenMeals", meal(f, 1.7, chosen));
    auto fromFood = meal(f, 0.6, nullptr);  // the food's default serving
    fromFood->setObject("food", food);
    eaten->addObject("eatenMeals", fromFood);
    eaten->addObject("eatenMeals", f.make<JuskMeal>("JuskMeal"));  // no quantity, no serving
    eaten->addObject("ingredients", meal(f, 100, R"({"number_of_units": 1, "calories": 1000})"));  // not counted
    auto cooked = f.make<JuskRecipe>("JuskRecipe");
    for (double q : {0.3, 1.1, 2.9}) cooked->addObject("ingredients", meal(f, q, servings[0]));
    auto untouched = f.make<JuskRecipe>("JuskRecipe");

    using Getter = NSNumber (JuskRecipe::*)() const;
    const Getter getters[] = {&JuskRecipe::calories, &JuskRecipe::protein, &JuskRecipe::carbs, &JuskRecipe::netCarbs,
                              &JuskRecipe::fat, &JuskRecipe::fiber, &JuskRecipe::sugarAlcohols};
    auto all = [&](const std::shared_ptr<JuskRecipe>& r) {
        std::vector<NSNumber> out;
        for (Getter g : getters) out.push_back(((*r).*g)());
        const auto n = r->nutrients();
        for (const NSNumber& v : {n.calories, n.protein, n.carbs, n.netCarbs, n.fat}) out.push_back(v);
        return out;
    };
    std::vector<std::vector<NSNumber>> byObjects;
    {
        LogCapture quiet;
        for (const auto& r : {eaten, cooked, untouched}) byObjects.push_back(all(r));
    }
    ASSERT_TRUE(f.save());
    LogCapture log;
    EXPECT_EQ(all(eaten), byObjects[0]);
    EXPECT_EQ(all(cooked), byObjects[1]);
    EXPECT_EQ(all(untouched), byObjects[2]);
    EXPECT_NE(byObjects[0][0].doubleValue(), 0.0);
    // Eight walks over the eaten meals (seven getters, then all five at once), each saying once
    // that "{damaged" and "" do not parse.
    EXPECT_EQ(log.lines().size(), 8u * 2u);

    // A change not saved yet is seen: the objects are walked again.
    eaten->addObject("eatenMeals", meal(f, 1, R"({"number_of_units": 1, "calories": 1})"));
    EXPECT_EQ(eaten->calories().doubleValue(), byObjects[0][0].doubleValue() + 1.0);
}

}  // namespace
