#include "store/JuskDay.h"

#include "store/JuskExercise.h"
#include "store/JuskMeal.h"
#include "store/JuskWeight.h"

#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/foundation/NSLog.h"

#include <cmath>

using foundation::NSNumber;

std::vector<std::shared_ptr<JuskExercise>> JuskDay::exercises() const { return setForKey<JuskExercise>("exercises"); }
std::vector<std::shared_ptr<JuskMeal>> JuskDay::meals() const { return setForKey<JuskMeal>("meals"); }
std::shared_ptr<JuskWeight> JuskDay::weight() const { return objectForKey<JuskWeight>("weight"); }

double JuskDay::getRealKKal() const {
    const float netCarbs = currentNetCarbs().floatValue();
    const float proteins = currentProteins().floatValue();
    const float fat = currentFat().floatValue();
    const float energy = (netCarbs + proteins) * 4.0f + fat * 9.0f;
    return energy;
}

double JuskDay::percentage(const NSNumber& amount, float energyPerGramTimes100) const {
    const double energy = getRealKKal();
    if (energy == 0.0) return 0.0;
    const float share = amount.floatValue() * energyPerGramTimes100;
    return static_cast<double>(share) / energy;
}

double JuskDay::getFatPercentage() const { return percentage(currentFat(), 900.0f); }
double JuskDay::getProteinPercentage() const { return percentage(currentProteins(), 400.0f); }
double JuskDay::getCarbsPercentage() const { return percentage(currentNetCarbs(), 400.0f); }

NSNumber JuskDay::calculateCaloriesGoalFromWeightInKg(const NSNumber& weight, const NSNumber& bodyFatPercentage,
                                                      int64_t activityLevel, int64_t goal) const {
    const float w = weight.floatValue();
    const float b = bodyFatPercentage.floatValue();

    // The host app keeps most of the factors as single-precision constants; they are widened here
    // exactly as it widens them, so the goal matches it to the last bit.
    double activity = 0.0;
    switch (activityLevel) {
    case 0:
        foundation::NSLog("JuskActivityLevelUnknown - ERROR");
        activity = 0.0;
        break;
    case 2: activity = static_cast<double>(1.3f); break;
    case 3: activity = 1.5; break;
    case 4: activity = static_cast<double>(1.7f); break;
    case 5: activity = 2.0; break;
    default: activity = static_cast<double>(1.15f); break;  // 1, and any level out of range
    }

    double goalFactor = 0.0;
    switch (goal) {
    case 0:
        foundation::NSLog("JuskGoalUnknown - ERROR");
        goalFactor = 0.0;
        break;
    case 2: goalFactor = 1.0; break;
    case 3: goalFactor = static_cast<double>(1.12f); break;
    default: goalFactor = 0.78; break;
    }

    const float leanBodyMass = w * (100.0f - b) / 100.0f;
    // Katch-McArdle basal rate, as one fused multiply-add.
    double base = std::fma(21.6, static_cast<double>(leanBodyMass), 370.0);
    base = base + base * 0.1;
    return NSNumber::withDouble(base * activity * goalFactor);
}

NSNumber JuskDay::getBurnedCaloriesWithFallbackWeight(const NSNumber& fallbackWeight, const NSNumber& bodyFatPercentage,
                                                      int64_t activityLevel, int64_t goal) const {
    const auto weighIn = weight();
    const NSNumber bodyWeight = weighIn ? weighIn->kg() : fallbackWeight;
    const NSNumber caloriesGoal = calculateCaloriesGoalFromWeightInKg(bodyWeight, bodyFatPercentage, activityLevel, goal);
    float burned = 0.0f;
    // A day can hold any number of exercises: they are read straight from the store, one record at
    // a time, unless this context has changes the store does not hold yet. A read that fails leaves
    // the store out (with its line), and no exercise counts, as when the set cannot be read.
    coredata::NSManagedObjectContext* context = managedObjectContext();
    if (context && !context->hasChanges()) {
        const bool read = context->enumerateSetValues(*this, "exercises", JuskExercise::kKeyPaths,
                                                      [&](const coredata::StoredValues& stored) {
                                                          const auto values = JuskExercise::valuesOf(stored);
                                                          burned += JuskExercise::kcalValue(values, caloriesGoal).floatValue();
                                                          return true;
                                                      });
        return NSNumber::withFloat(read ? burned : 0.0f);
    }
    for (const auto& exercise : exercises()) burned += exercise->kcalValueForCaloriesGoal(caloriesGoal).floatValue();
    return NSNumber::withFloat(burned);
}
