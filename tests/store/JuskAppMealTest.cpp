/*
 * Tests the in-memory meal portion. It checks how a serving quantity and the serving's unit count
 * give the coefficient that scales every nutrient, and the fallbacks when the quantity or the
 * serving is missing. It also checks the quantity setter's refusal and its log lines, and the
 * three ways a portion is built: from a food, from a stored meal and by copying. Stored meals come
 * from an in-memory store through EntityFactory, and LogCapture records the exact log lines.
 */
#include "tests/store/EntityTestSupport.h"

#include "store/JuskAppMeal.h"
#include "store/JuskDay.h"
#include "store/JuskFood.h"
#include "store/JuskMeal.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSLog.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

using foundation::LogCapture;
using foundation::NSDate;
using foundation::NSNumber;
using storetest::EntityFactory;

namespace {

// Parses serving JSON text into a presentable serving; every test here builds its servings this
// way.
JuskServingPresentable::Ptr serving(const char* json) { return JuskServingPresentable::initWithJSONString(json); }

// Builds a portion with only quantity, serving and optional food set, leaving the other
// constructor arguments empty so they cannot mask the fallbacks under test.
JuskAppMeal::Ptr portion(NSNumber quantity, JuskServingPresentable::Ptr s, JuskFoodPresentable::Ptr food = nullptr) {
    return JuskAppMeal::initWithServingQuantity(std::move(quantity), std::move(food), std::move(s), std::nullopt, NSNumber(),
                                                std::nullopt);
}

// The coefficient is quantity divided by the serving's number_of_units, so 2 of 100 gives 0.02. A
// stored quantity of 0, null or negative falls back to number_of_units, giving 1. When
// number_of_units is 0 or absent the divisor acts as 1, so a quantity of 3 gives 3, and a quantity
// of 0 over 0 units becomes 1.
TEST(JuskAppMealTest, QuantityAndCoefficientFallbacks) {
    struct Case {
        NSNumber stored;
        const char* serving;
        float quantity, coef;
    };
    const Case cases[] = {
        {NSNumber::withInteger(2), R"({"number_of_units": 100, "calories": 250})", 2.0f, 0.02f},
        {NSNumber::withInteger(0), R"({"number_of_units": 100, "calories": 250})", 100.0f, 1.0f},
        {NSNumber(), R"({"number_of_units": 100, "calories": 250})", 100.0f, 1.0f},
        {NSNumber::withDouble(-3), R"({"number_of_units": 100, "calories": 250})", 100.0f, 1.0f},
        {NSNumber::withInteger(0), R"({"number_of_units": 0, "calories": 250})", 1.0f, 1.0f},
        {NSNumber::withInteger(3), R"({"number_of_units": 0, "calories": 250})", 3.0f, 3.0f},
        {NSNumber::withDouble(0.5), R"({"calories": 250})", 0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        auto p = portion(c.stored, serving(c.serving));
        EXPECT_EQ(p->servingQuantity().floatValue(), c.quantity) << c.serving;
        EXPECT_EQ(p->quantityCoef(), c.coef) << c.serving;
    }
    // Calories scale by the coefficient: 2 / 100 × 250 = 5. With the fallback quantity the
    // coefficient is 1 and all 250 count.
    EXPECT_EQ(portion(NSNumber::withInteger(2), serving(R"({"number_of_units": 100, "calories": 250})"))->calories().floatValue(),
              2.0f / 100.0f * 250.0f);
    EXPECT_EQ(portion(NSNumber::withInteger(0), serving(R"({"number_of_units": 100, "calories": 250})"))->calories().floatValue(),
              250.0f);
}

// With no chosen serving the food's default serving is used. With neither, the portion gets an
// empty serving, so every nutrient reads 0 while the quantity of 2 is kept.
TEST(JuskAppMealTest, ServingFallsBackToTheFoodThenToTheEmptyServing) {
    auto food = std::make_shared<JuskFoodPresentable>();
    food->setDefaultServing(serving(R"({"number_of_units": 1, "protein": 6})"));
    auto withFood = portion(NSNumber::withInteger(2), nullptr, food);
    EXPECT_EQ(withFood->choosenServing(), food->defaultServing());
    // Protein is 6 per unit and the quantity is 2 of a 1-unit serving, so 2 × 6 = 12.
    EXPECT_EQ(withFood->protein().floatValue(), 12.0f);

    for (auto bare : {portion(NSNumber::withInteger(2), nullptr, std::make_shared<JuskFoodPresentable>()),
                      portion(NSNumber::withInteger(2), nullptr, nullptr)}) {
        ASSERT_NE(bare->choosenServing(), nullptr);
        EXPECT_TRUE(bare->choosenServing()->isEmptyServing());
        EXPECT_EQ(bare->servingQuantity().floatValue(), 2.0f);
        for (auto n : {bare->calories(), bare->netCarbs(), bare->iron(), bare->addedSugars()}) EXPECT_EQ(n.floatValue(), 0.0f);
    }
}

// Quantity 3 over 2 units gives a coefficient of 1.5, so each nutrient must equal 1.5 times its
// own JSON field; distinct field values catch a getter that reads the wrong key.
TEST(JuskAppMealTest, EveryNutrientReadsItsOwnField) {
    auto p = portion(NSNumber::withInteger(3), serving(R"({"number_of_units": 2,
        "carbohydrate": 1, "fat": 2, "calories": 3, "protein": 4, "fiber": 0.5, "sugar_alcohols": 0.25,
        "saturated_fat": 7, "polyunsaturated_fat": 8, "monounsaturated_fat": 9, "trans_fat": 10, "cholesterol": 11,
        "sodium": 12, "potassium": 13, "sugar": 14, "added_sugar": 15, "vitamin_a": 16, "vitamin_c": 17,
        "vitamin_d": 18, "calcium": 19, "iron": 20})"));
    // Net carbs are carbohydrate less fiber and sugar alcohols: 1 − 0.5 − 0.25 = 0.25, then scaled
    // by 1.5 like the rest.
    const std::pair<NSNumber, float> cases[] = {
        {p->carbs(), 1}, {p->fat(), 2}, {p->calories(), 3}, {p->protein(), 4}, {p->fiber(), 0.5f},
        {p->sugarAlcohols(), 0.25f}, {p->saturatedFat(), 7}, {p->polysaturatedFat(), 8}, {p->monosaturatedFat(), 9},
        {p->transFat(), 10}, {p->cholesterol(), 11}, {p->sodium(), 12}, {p->potassium(), 13}, {p->sugars(), 14},
        {p->addedSugars(), 15}, {p->vitaminA(), 16}, {p->vitaminC(), 17}, {p->vitaminD(), 18}, {p->calcium(), 19},
        {p->iron(), 20}, {p->netCarbs(), 1 - 0.5f - 0.25f},
    };
    int i = 0;
    // i counts the entries, so a failure names which nutrient differs.
    for (const auto& [value, field] : cases) EXPECT_EQ(value.floatValue(), 1.5f * field) << "nutrient " << i++;
}

// Negative sugar alcohols are not subtracted (10 − 3 = 7, not 9), positive ones are (10 − 3 − 2 =
// 5), and the result is not clamped at zero (2 − 3 = −1).
TEST(JuskAppMealTest, NetCarbsIgnoreNegativeSugarAlcohols) {
    EXPECT_EQ(portion(NSNumber::withInteger(1), serving(R"({"number_of_units": 1, "carbohydrate": 10, "fiber": 3, "sugar_alcohols": -2})"))
                  ->netCarbs().floatValue(),
              7.0f);
    EXPECT_EQ(portion(NSNumber::withInteger(1), serving(R"({"number_of_units": 1, "carbohydrate": 10, "fiber": 3, "sugar_alcohols": 2})"))
                  ->netCarbs().floatValue(),
              5.0f);
    EXPECT_EQ(portion(NSNumber::withInteger(1), serving(R"({"number_of_units": 1, "carbohydrate": 2, "fiber": 3})"))
                  ->netCarbs().floatValue(),
              -1.0f);
}

// A quantity that is not positive, null included, is refused with two log lines, the recipe line
// first, and a negative one leaves 1. A positive fraction such as 0.5 is kept with no log line.
TEST(JuskAppMealTest, SetterRejectsQuantitiesThatAreNotPositive) {
    JuskAppMeal p;
    {
        LogCapture log;
        p.setServingQuantity(NSNumber::withInteger(-1));
        EXPECT_EQ(p.servingQuantity(), NSNumber::withInteger(1));
        EXPECT_EQ(log.lines(), (std::vector<std::string>{"recipe: (null)", "wrong serving quantity: -1"}));
    }
    {
        LogCapture log;
        p.setServingQuantity(NSNumber());
        EXPECT_EQ(log.lines(), (std::vector<std::string>{"recipe: (null)", "wrong serving quantity: (null)"}));
    }
    {
        LogCapture log;
        p.setServingQuantity(NSNumber::withDouble(0.5));
        EXPECT_EQ(p.servingQuantity(), NSNumber::withDouble(0.5));
        EXPECT_TRUE(log.lines().empty());
    }
}

// The clock is pinned so the portion's timestamp can be compared exactly. A portion from a food
// has quantity 1 and daily breakdown 0 unless a breakdown is passed.
TEST(JuskAppMealTest, FromFoodIsOneUnitNow) {
    testsupport::ScopedEnvironment environment;
    foundation::Clock::setNow(*NSDate::fromISO8601("2026-12-14T09:30:00Z"));
    auto food = std::make_shared<JuskFoodPresentable>();
    auto p = JuskAppMeal::initWithFood(food);
    EXPECT_EQ(p->servingQuantity(), NSNumber::withInteger(1));
    EXPECT_EQ(p->dailyBreakdown(), 0);
    EXPECT_EQ(p->timestamp(), NSDate::fromISO8601("2026-12-14T09:30:00Z"));
    EXPECT_EQ(p->food(), food);
    EXPECT_EQ(JuskAppMeal::initWithFood(food, NSNumber::withInteger(3))->dailyBreakdown(), 3);
}

// A stored meal with no servingQuantity goes through the same setter, hence the two log lines and
// quantity 1. Calories come from the food's default serving: 1 of 1 unit × 72.
TEST(JuskAppMealTest, FromAStoredMeal) {
    EntityFactory f;
    auto day = f.make<JuskDay>("JuskDay");
    day->setDate("date", *NSDate::fromISO8601("2026-12-14T00:00:00Z"));
    auto food = f.make<JuskFood>("JuskFood", {{"name", std::string("Egg")},
                                              {"defaultServingJSON", std::string(R"({"number_of_units": 1, "calories": 72})")}});
    auto meal = f.make<JuskMeal>("JuskMeal", {{"dailyBreakdown", int64_t{2}}, {"indexInDay", int64_t{4}},
                                              {"uuid", std::string("M-1")}, {"currentVersion", int64_t{3}},
                                              {"mealPlanName", std::string("Keto")}, {"isPlanned", false},
                                              {"mealPlanID", int64_t{12}}, {"order", int64_t{5}}});
    meal->setDate("timestamp", *NSDate::fromISO8601("2026-12-14T08:10:00Z"));
    meal->setObject("food", food);
    meal->setObject("juskDay", day);

    LogCapture log;
    auto p = JuskAppMeal::initWithJuskMeal(*meal);
    // No stored quantity: the setter takes 1 and says so.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"recipe: (null)", "wrong serving quantity: (null)"}));
    EXPECT_EQ(p->servingQuantity(), NSNumber::withInteger(1));
    EXPECT_EQ(p->food()->name(), "Egg");
    EXPECT_EQ(p->calories().floatValue(), 72.0f);
    EXPECT_EQ(p->timestamp(), NSDate::fromISO8601("2026-12-14T08:10:00Z"));
    EXPECT_EQ(p->juskDate(), NSDate::fromISO8601("2026-12-14T00:00:00Z"));
    EXPECT_EQ(p->dailyBreakdown(), 2);
    EXPECT_EQ(p->indexInDay(), 4);
    EXPECT_EQ(p->uuid(), "M-1");
    EXPECT_EQ(p->currentVersion(), NSNumber::withInteger(3));
    // isPlanned was stored false, so the plan is not active even though a plan name and ID are
    // stored.
    EXPECT_FALSE(p->hasActiveMealPlan());
    EXPECT_EQ(p->mealPlanName(), "Keto");
    EXPECT_EQ(p->mealPlanID(), NSNumber::withInteger(12));
    EXPECT_EQ(p->order(), NSNumber::withInteger(5));

    // The local variant reads the same meal but leaves the day's date unset.
    auto local = JuskAppMeal::initWithJuskMealLocal(*meal);
    EXPECT_FALSE(local->juskDate().has_value());
    EXPECT_EQ(local->food()->name(), "Egg");

    // The copy keeps food, quantity and day date but not the meal plan name.
    auto copy = p->makeCopy();
    EXPECT_EQ(copy->food(), p->food());
    EXPECT_EQ(copy->servingQuantity(), p->servingQuantity());
    EXPECT_EQ(copy->juskDate(), p->juskDate());
    EXPECT_FALSE(copy->mealPlanName().has_value());
}

}  // namespace
