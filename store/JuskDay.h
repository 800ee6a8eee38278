// One diary day of the host app (entity "JuskDay"): what was eaten and drunk so far, the day's goals,
// its meals, exercises and weight. On top of the stored values it derives the energy of the eaten
// macronutrients and their shares of it, the calorie goal from a body profile, and the energy burned
// by the day's exercises, at the precisions the host app uses (single where noted). Read-only here;
// belongs to the context that fetched it and is read on its thread.
#pragma once

#include "platform/coredata/NSFetchRequest.h"
#include "platform/coredata/NSManagedObject.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSNumber.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class JuskExercise;
class JuskMeal;
class JuskWeight;

class JuskDay : public coredata::NSManagedObject {
public:
    static coredata::NSFetchRequest fetchRequest() { return coredata::NSFetchRequest("JuskDay"); }

    foundation::NSNumber activeCaloriesHK() const { return numberForKey("activeCaloriesHK"); }
    foundation::NSNumber caloriesGoal() const { return numberForKey("caloriesGoal"); }
    foundation::NSNumber currentCalories() const { return numberForKey("currentCalories"); }
    foundation::NSNumber currentFat() const { return numberForKey("currentFat"); }
    foundation::NSNumber currentNetCarbs() const { return numberForKey("currentNetCarbs"); }
    foundation::NSNumber currentProteins() const { return numberForKey("currentProteins"); }
    foundation::NSNumber currentVersion() const { return numberForKey("currentVersion"); }
    foundation::NSNumber currentWater() const { return numberForKey("currentWater"); }
    // The start of the day, local time.
    std::optional<foundation::NSDate> date() const { return dateForKey("date"); }
    foundation::NSNumber fatGoal() const { return numberForKey("fatGoal"); }
    foundation::NSNumber mealPlanID() const { return numberForKey("mealPlanID"); }
    std::optional<std::string> mealPlanName() const { return stringForKey("mealPlanName"); }
    foundation::NSNumber netCarbsGoal() const { return numberForKey("netCarbsGoal"); }
    foundation::NSNumber proteinGoal() const { return numberForKey("proteinGoal"); }
    foundation::NSNumber stepCountHK() const { return numberForKey("stepCountHK"); }
    foundation::NSNumber visibleDayIndex() const { return numberForKey("visibleDayIndex"); }
    foundation::NSNumber waterGoal() const { return numberForKey("waterGoal"); }
    foundation::NSNumber breakdownCount() const { return numberForKey("breakdownCount"); }

    std::vector<std::shared_ptr<JuskExercise>> exercises() const;
    std::vector<std::shared_ptr<JuskMeal>> meals() const;
    std::vector<coredata::NSManagedObjectPtr> rawData() const { return setForKey("rawData"); }
    std::vector<coredata::NSManagedObjectPtr> water() const { return setForKey("water"); }
    coredata::NSManagedObjectPtr mealPlan() const { return objectForKey("mealPlan"); }
    std::shared_ptr<JuskWeight> weight() const;

    // (net carbohydrate + protein) x 4 + fat x 9, in single precision; the stored calories are not used.
    double getRealKKal() const;
    // Each macronutrient's share of getRealKKal in percent; 0 when that energy is 0.
    double getFatPercentage() const;
    double getProteinPercentage() const;
    double getCarbsPercentage() const;

    // Kilocalories burned by the day's exercises, in single precision, measured against the calorie
    // goal of the day's weigh-in (else of `fallbackWeight`) and the given profile.
    foundation::NSNumber getBurnedCaloriesWithFallbackWeight(const foundation::NSNumber& fallbackWeight,
                                                             const foundation::NSNumber& bodyFatPercentage,
                                                             int64_t activityLevel, int64_t goal) const;
    // The daily calorie goal in kcal from lean body mass, activity and weight goal (double precision);
    // an unknown activity level or goal (0) is logged and gives 0.
    foundation::NSNumber calculateCaloriesGoalFromWeightInKg(const foundation::NSNumber& weight,
                                                             const foundation::NSNumber& bodyFatPercentage,
                                                             int64_t activityLevel, int64_t goal) const;

private:
    double percentage(const foundation::NSNumber& amount, float energyPerGramTimes100) const;
};
