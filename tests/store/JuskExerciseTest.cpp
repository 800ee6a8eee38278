#include "tests/store/EntityTestSupport.h"

#include "store/JuskExercise.h"

#include <gtest/gtest.h>

#include <cmath>

using foundation::NSNumber;
using storetest::EntityFactory;
using storetest::Value;

namespace {

std::shared_ptr<JuskExercise> exercise(EntityFactory& f, std::initializer_list<std::pair<const char*, Value>> own,
                                       std::initializer_list<std::pair<const char*, Value>> session) {
    auto e = f.make<JuskExercise>("JuskExercise", own);
    e->setObject("session", f.make<coredata::NSManagedObject>("JuskExerciseSession", session));
    return e;
}

TEST(JuskExerciseTest, StoredEnergyForHandMadeImportedOrWithoutGoal) {
    EntityFactory f;
    const NSNumber goal = NSNumber::withDouble(2000);
    for (const char* flag : {"customExercise", "fromHK", "fromFitbit"}) {
        auto stored = exercise(f, {{flag, true}, {"met", 8.0}}, {{"customKcalValue", 321.7}, {"time", 60.0}});
        EXPECT_EQ(stored->kcalValueForCaloriesGoal(goal), NSNumber::withDouble(321.7)) << flag;
        auto absent = exercise(f, {{flag, true}, {"met", 8.0}}, {{"time", 60.0}});
        EXPECT_FALSE(absent->kcalValueForCaloriesGoal(goal).has_value()) << flag;
    }
    auto noGoal = exercise(f, {{"met", 8.0}}, {{"customKcalValue", 99.0}, {"time", 60.0}});
    EXPECT_EQ(noGoal->kcalValueForCaloriesGoal(NSNumber()), NSNumber::withDouble(99.0));
}

TEST(JuskExerciseTest, EnergyByUnitType) {
    EntityFactory f;
    // A duration: the goal's share per minute times the activity's metabolic equivalent.
    auto duration = exercise(f, {{"met", 8.0}, {"unitEnum", int64_t{0}}}, {{"time", 60.0}});
    EXPECT_EQ(duration->kcalValueForCaloriesGoal(NSNumber::withDouble(2000)).floatValue(), 2000.0f * 8.0f / 1440.0f * 60.0f);
    EXPECT_NEAR(duration->kcalValueForCaloriesGoal(NSNumber::withDouble(2000)).doubleValue(), 666.67, 0.005);

    // A counted amount.
    auto counted = exercise(f, {{"coeff", 0.35}, {"unitEnum", int64_t{2}}}, {{"unitValue", 120.0}, {"time", 15.0}});
    EXPECT_EQ(counted->kcalValueForCaloriesGoal(NSNumber::withDouble(1800)).floatValue(),
              120.0f * 0.35f * 1800.0f / 1440.0f * 15.0f);

    // A distance: 5 km in 30 minutes is 10 km/h.
    auto km = exercise(f, {{"coeff", 1.0}, {"unitEnum", int64_t{1}}}, {{"unitValue", 5.0}, {"time", 30.0}});
    EXPECT_EQ(km->kcalValueForCaloriesGoal(NSNumber::withDouble(1440)).floatValue(), 300.0f);

    // The same in miles: the speed is divided in double precision and rounded back to single.
    auto miles = exercise(f, {{"coeff", 1.0}, {"unitEnum", int64_t{1}}},
                          {{"unitValue", 5.0}, {"time", 30.0}, {"choosenSubUnitEnum", int64_t{1}}});
    const float speed = static_cast<float>(10.0 / 1.60934);
    const float expected = static_cast<float>(static_cast<double>(speed * 1.0f) * 1440.0 / 1440.0 * 30.0);
    EXPECT_EQ(miles->kcalValueForCaloriesGoal(NSNumber::withDouble(1440)).floatValue(), expected);
    EXPECT_NEAR(expected, 186.41, 0.01);

    // No duration: the speed is not a finite number, and it is passed on.
    auto still = exercise(f, {{"coeff", 1.0}, {"unitEnum", int64_t{1}}}, {{"unitValue", 5.0}});
    EXPECT_FALSE(std::isfinite(still->kcalValueForCaloriesGoal(NSNumber::withDouble(1440)).doubleValue()));
}

TEST(JuskExerciseTest, ZeroGoalGivesZeroUnlessStored) {
    EntityFactory f;
    auto duration = exercise(f, {{"met", 8.0}}, {{"time", 60.0}, {"customKcalValue", 500.0}});
    EXPECT_EQ(duration->kcalValueForCaloriesGoal(NSNumber::withDouble(0)).floatValue(), 0.0f);
    auto imported = exercise(f, {{"fromHK", true}}, {{"customKcalValue", 500.0}});
    EXPECT_EQ(imported->kcalValueForCaloriesGoal(NSNumber::withDouble(0)).floatValue(), 500.0f);
}

}  // namespace
