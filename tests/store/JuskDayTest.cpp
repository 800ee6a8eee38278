/*
 * Tests JuskDay's energy arithmetic on objects made in an in-memory store. It covers the day's
 * energy from its macronutrients and their percentage shares, the calorie goal from weight, body
 * fat, activity level and goal, and burned energy from the day's exercises. Several checks are
 * exact to the bit because the code mixes float and double steps, so the expected values repeat
 * those steps in the same precision. The last test checks that burned energy read from the saved
 * store matches the sum over objects.
 */
#include "tests/store/EntityTestSupport.h"

#include "store/JuskDay.h"
#include "store/JuskExercise.h"
#include "store/JuskWeight.h"

#include "platform/foundation/NSLog.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

using foundation::LogCapture;
using foundation::NSNumber;
using storetest::EntityFactory;

namespace {

// Makes a day with only the three macronutrient totals set, as doubles.
std::shared_ptr<JuskDay> day(EntityFactory& f, double netCarbs, double proteins, double fat) {
    return f.make<JuskDay>("JuskDay", {{"currentNetCarbs", netCarbs}, {"currentProteins", proteins}, {"currentFat", fat}});
}

// Energy is (net carbs + protein) × 4 + fat × 9: (20 + 100) × 4 + 150 × 9 = 1830. Each share is
// its energy × 100 over the total, e.g. fat 1350 × 100 / 1830. A day with no values gives 0 energy
// and 0 shares rather than dividing by zero.
TEST(JuskDayTest, EnergyAndSharesOfTheMacronutrients) {
    EntityFactory f;
    auto d = day(f, 20, 100, 150);
    EXPECT_EQ(d->getRealKKal(), 1830.0);
    EXPECT_EQ(d->getFatPercentage(), 135000.0 / 1830.0);
    EXPECT_EQ(d->getProteinPercentage(), 40000.0 / 1830.0);
    EXPECT_EQ(d->getCarbsPercentage(), 8000.0 / 1830.0);
    EXPECT_NEAR(d->getFatPercentage() + d->getProteinPercentage() + d->getCarbsPercentage(), 100.0, 1e-9);

    auto empty = f.make<JuskDay>("JuskDay");
    EXPECT_EQ(empty->getRealKKal(), 0.0);
    EXPECT_EQ(empty->getFatPercentage(), 0.0);
    EXPECT_EQ(empty->getProteinPercentage(), 0.0);
    EXPECT_EQ(empty->getCarbsPercentage(), 0.0);
}

// The sum is taken in float and only then widened, so it differs from the same formula in double;
// asserting both pins the precision.
TEST(JuskDayTest, EnergyIsComputedInSinglePrecision) {
    EntityFactory f;
    auto d = day(f, 12.3, 45.6, 78.9);
    const float single = (12.3f + 45.6f) * 4.0f + 78.9f * 9.0f;
    EXPECT_EQ(d->getRealKKal(), static_cast<double>(single));
    EXPECT_NE(d->getRealKKal(), (12.3 + 45.6) * 4.0 + 78.9 * 9.0);
    EXPECT_EQ(d->getFatPercentage(), static_cast<double>(78.9f * 900.0f) / static_cast<double>(single));
}

// The goal for 80 kg at 20 % body fat: lean mass 64 kg, Katch-McArdle plus 10 %, times the factors.
double goalFor64KgLean(double activity, double goal) {
    // 21.6 × 64 + 370 = 1752.4, computed with a single rounding through fma, which the exact
    // comparisons below depend on.
    double base = std::fma(21.6, 64.0, 370.0);
    // Adding 10 % gives 1752.4 + 175.24 = 1927.64 before the activity and goal factors.
    base = base + base * 0.1;
    return base * activity * goal;
}

// Activity levels 1 to 5 map to 1.15, 1.3, 1.5, 1.7 and 2.0, and goals 1, 2, 3 to 0.78, 1.0 and
// 1.12. Some factors are float constants widened to double, e.g. 1.149999976158142. Any other
// non-zero activity takes level 1's factor, and any goal but 0, 2 or 3 takes 0.78; neither case
// logs.
TEST(JuskDayTest, CalorieGoalFactorsToTheLastBit) {
    struct Case {
        int64_t activity, goal;
        double activityFactor, goalFactor;
    };
    const Case cases[] = {
        {3, 2, 1.5, 1.0},
        {3, 1, 1.5, 0.78},
        {3, 3, 1.5, 1.1200000047683716},
        {1, 2, 1.149999976158142, 1.0},
        {2, 2, 1.2999999523162842, 1.0},
        {4, 2, 1.7000000476837158, 1.0},
        {5, 2, 2.0, 1.0},
        {7, 2, 1.149999976158142, 1.0},   // out of range: the first level's factor
        {-1, 2, 1.149999976158142, 1.0},
        {3, 4, 1.5, 0.78},                // any other goal loses weight
        {3, -2, 1.5, 0.78},
    };
    EntityFactory f;
    auto d = f.make<JuskDay>("JuskDay");
    for (const auto& c : cases) {
        LogCapture log;
        auto goal = d->calculateCaloriesGoalFromWeightInKg(NSNumber::withDouble(80), NSNumber::withDouble(20), c.activity, c.goal);
        EXPECT_EQ(goal.doubleValue(), goalFor64KgLean(c.activityFactor, c.goalFactor)) << c.activity << "/" << c.goal;
        EXPECT_TRUE(log.lines().empty());
    }
}

// Lean mass is weight × (100 − body fat) / 100 in float, widened to double only for the base
// formula.
TEST(JuskDayTest, LeanMassIsSinglePrecision) {
    EntityFactory f;
    auto d = f.make<JuskDay>("JuskDay");
    const float lean = 78.3f * (100.0f - 23.7f) / 100.0f;
    double base = std::fma(21.6, static_cast<double>(lean), 370.0);
    base = base + base * 0.1;
    EXPECT_EQ(d->calculateCaloriesGoalFromWeightInKg(NSNumber::withDouble(78.3), NSNumber::withDouble(23.7), 3, 2).doubleValue(),
              base * 1.5 * 1.0);
}

// Activity 0 or goal 0 yields 0 and logs one error line each; with both unknown the activity line
// comes first.
TEST(JuskDayTest, UnknownActivityOrGoalGivesZeroAndALine) {
    EntityFactory f;
    auto d = f.make<JuskDay>("JuskDay");
    const NSNumber w = NSNumber::withDouble(80), b = NSNumber::withDouble(20);
    {
        LogCapture log;
        EXPECT_EQ(d->calculateCaloriesGoalFromWeightInKg(w, b, 3, 0).doubleValue(), 0.0);
        EXPECT_EQ(log.lines(), std::vector<std::string>{"JuskGoalUnknown - ERROR"});
    }
    {
        LogCapture log;
        EXPECT_EQ(d->calculateCaloriesGoalFromWeightInKg(w, b, 0, 2).doubleValue(), 0.0);
        EXPECT_EQ(log.lines(), std::vector<std::string>{"JuskActivityLevelUnknown - ERROR"});
    }
    {
        LogCapture log;
        EXPECT_EQ(d->calculateCaloriesGoalFromWeightInKg(w, b, 0, 0).doubleValue(), 0.0);
        EXPECT_EQ(log.lines(), (std::vector<std::string>{"JuskActivityLevelUnknown - ERROR", "JuskGoalUnknown - ERROR"}));
    }
}

// A MET exercise burns goal × MET / 1440 × minutes. The goal uses the day's weigh-in, or the
// fallback weight when the day has none, with the same body fat, activity and goal. An imported
// exercise adds its stored kcal, so the weighed day uses 90 kg, the other 70 kg, each plus 120.5.
TEST(JuskDayTest, BurnedEnergyUsesTheDaysWeighInElseTheFallback) {
    EntityFactory f;
    auto weighed = f.make<JuskDay>("JuskDay");
    auto unweighed = f.make<JuskDay>("JuskDay");
    auto weight = f.make<JuskWeight>("JuskWeight", {{"kg", 90.0}});
    weighed->setObject("weight", weight);
    for (auto& d : {weighed, unweighed}) {
        auto session = f.make<coredata::NSManagedObject>("JuskExerciseSession", {{"time", 45.0}});
        auto exercise = f.make<JuskExercise>("JuskExercise", {{"met", 6.0}, {"unitEnum", int64_t{0}}});
        exercise->setObject("session", session);
        d->addObject("exercises", exercise);
        auto imported = f.make<JuskExercise>("JuskExercise", {{"fromFitbit", true}});
        auto importedSession = f.make<coredata::NSManagedObject>("JuskExerciseSession", {{"customKcalValue", 120.5}});
        imported->setObject("session", importedSession);
        d->addObject("exercises", imported);
    }
    const NSNumber fallback = NSNumber::withDouble(70), fat = NSNumber::withDouble(25);
    auto burned = [&](const std::shared_ptr<JuskDay>& d, double kg) {
        // Recomputes in float, in the same order as the code under test, so the float comparison
        // can be exact.
        const float c = d->calculateCaloriesGoalFromWeightInKg(NSNumber::withDouble(kg), fat, 2, 1).floatValue();
        float sum = 0.0f;
        sum += c * 6.0f / 1440.0f * 45.0f;
        sum += 120.5f;
        return sum;
    };
    EXPECT_EQ(weighed->getBurnedCaloriesWithFallbackWeight(fallback, fat, 2, 1).floatValue(), burned(weighed, 90));
    EXPECT_EQ(unweighed->getBurnedCaloriesWithFallbackWeight(fallback, fat, 2, 1).floatValue(), burned(unweighed, 70));

    // A weigh-in without a weight counts as 0 kg rather than falling back.
    auto emptyWeight = f.make<JuskWeight>("JuskWeight");
    auto d = f.make<JuskDay>("JuskDay");
    d->setObject("weight", emptyWeight);
    auto exercise = f.make<JuskExercise>("JuskExercise", {{"met", 6.0}});
    exercise->setObject("session", f.make<coredata::NSManagedObject>("JuskExerciseSession", {{"time", 45.0}}));
    d->addObject("exercises", exercise);
    // With 0 kg the lean mass is 0, so this goal rests on the 370 constant alone, raised 10 % and
    // scaled by the factors.
    const float c0 = d->calculateCaloriesGoalFromWeightInKg(NSNumber::withDouble(0), fat, 2, 1).floatValue();
    EXPECT_EQ(d->getBurnedCaloriesWithFallbackWeight(fallback, fat, 2, 1).floatValue(), c0 * 6.0f / 1440.0f * 45.0f);

    // A day with no exercises burns 0.
    EXPECT_EQ(f.make<JuskDay>("JuskDay")->getBurnedCaloriesWithFallbackWeight(fallback, fat, 2, 1).floatValue(), 0.0f);
}

// Once saved, a day's exercises are read straight from the store, a record at a time, without
// objects; the sum is the objects' sum to the last bit, and a change not saved yet is still seen.
TEST(JuskDayTest, BurnedEnergyReadFromTheStoreIsThatOfTheObjects) {
    EntityFactory f;
    auto day = f.make<JuskDay>("JuskDay");
    using Values = std::vector<std::pair<const char*, double>>;
    // Writes every value as a double NSNumber, including the flags and enum values.
    auto set = [](const coredata::NSManagedObjectPtr& o, const Values& values) {
        for (const auto& [key, value] : values) o->setNumber(key, NSNumber::withDouble(value));
        return o;
    };
    struct Case {
        Values exercise, session;  // no session at all when empty
    };
    // The cases cover unit kinds 0 to 2, a sub-unit choice, custom and imported exercises with
    // stored kcal, and exercises without a session.
    const Case cases[] = {
        {{{"unitEnum", 0}, {"met", 6.3}}, {{"time", 47.0}}},
        {{{"unitEnum", 1}, {"coeff", 1.05}}, {{"unitValue", 7.3}, {"time", 41.0}}},
        {{{"unitEnum", 1}, {"coeff", 0.9}}, {{"unitValue", 5.0}, {"time", 33.0}, {"choosenSubUnitEnum", 1}}},
        {{{"unitEnum", 2}, {"coeff", 0.37}}, {{"unitValue", 120.0}, {"time", 13.0}}},
        {{{"customExercise", 1}, {"met", 9.0}}, {{"customKcalValue", 250.25}, {"time", 60.0}}},
        {{{"fromHK", 1}}, {{"customKcalValue", 99.9}}},
        {{{"fromFitbit", 1}}, {}},  // a stored energy that is absent counts as 0
        {{{"unitEnum", 0}, {"met", 4.0}}, {}},
    };
    for (const Case& c : cases) {
        auto exercise = f.make<JuskExercise>("JuskExercise");
        set(exercise, c.exercise);
        if (!c.session.empty()) exercise->setObject("session", set(f.make<coredata::NSManagedObject>("JuskExerciseSession"), c.session));
        day->addObject("exercises", exercise);
    }
    // Activity 0 makes the goal 0 and logs a line, so MET-based exercises add nothing and only the
    // hand-made one's 42 remains.
    auto noGoal = f.make<JuskDay>("JuskDay");  // an unknown activity level: only stored energy counts
    noGoal->addObject("exercises", f.make<JuskExercise>("JuskExercise", {{"unitEnum", int64_t{0}}, {"met", 5.0}}));
    auto handMade = f.make<JuskExercise>("JuskExercise", {{"customExercise", true}});
    handMade->setObject("session", f.make<coredata::NSManagedObject>("JuskExerciseSession", {{"customKcalValue", 42.0}}));
    noGoal->addObject("exercises", handMade);

    const NSNumber weight = NSNumber::withDouble(81.3), fat = NSNumber::withDouble(23.5);
    auto burned = [&](const std::shared_ptr<JuskDay>& d, int64_t activity) {
        // LogCapture keeps the unknown-activity error lines of the no-goal day out of the output.
        LogCapture quiet;
        // Comparing the float's bits makes the check exact, with no tolerance.
        return std::bit_cast<uint32_t>(d->getBurnedCaloriesWithFallbackWeight(weight, fat, activity, 3).floatValue());
    };
    // Both sums are taken from objects before the save; after it they must match bit for bit.
    const uint32_t byObjects = burned(day, 4), byObjectsWithoutGoal = burned(noGoal, 0);
    // save succeeds only when the context has no changes left, so the later reads see saved
    // records.
    ASSERT_TRUE(f.save());
    EXPECT_EQ(burned(day, 4), byObjects);
    EXPECT_EQ(burned(noGoal, 0), byObjectsWithoutGoal);
    EXPECT_EQ(std::bit_cast<float>(byObjectsWithoutGoal), 42.0f);

    // An exercise added after the save is not yet in the store but must still count: 42 + 1000 =
    // 1042.
    auto extra = f.make<JuskExercise>("JuskExercise", {{"fromHK", true}});
    extra->setObject("session", f.make<coredata::NSManagedObject>("JuskExerciseSession", {{"customKcalValue", 1000.0}}));
    noGoal->addObject("exercises", extra);
    EXPECT_EQ(std::bit_cast<float>(burned(noGoal, 0)), 1042.0f);
}

}  // namespace
