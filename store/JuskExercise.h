// One exercise of a day (entity "JuskExercise") and its session record (amount, duration, stored
// energy). It converts the session into kilocalories against a calorie goal: hand-made and imported
// exercises keep their stored energy; the others scale the goal's share per minute by the amount,
// the speed or the activity's metabolic equivalent. Read-only here; belongs to the context that
// fetched it and is read on its thread.
#pragma once

#include "platform/coredata/NSManagedObject.h"
#include "platform/foundation/NSNumber.h"

#include <optional>
#include <string>
#include <vector>

namespace coredata {
class StoredValues;
}

class JuskExercise : public coredata::NSManagedObject {
public:
    foundation::NSNumber customExercise() const { return numberForKey("customExercise"); }
    foundation::NSNumber fromHK() const { return numberForKey("fromHK"); }
    foundation::NSNumber fromFitbit() const { return numberForKey("fromFitbit"); }
    // How the session is measured: 1 a distance, 2 a counted amount, anything else a duration.
    foundation::NSNumber unitEnum() const { return numberForKey("unitEnum"); }
    foundation::NSNumber coeff() const { return numberForKey("coeff"); }
    foundation::NSNumber met() const { return numberForKey("met"); }
    std::optional<std::string> name() const { return stringForKey("name"); }
    // The session record (entity "JuskExerciseSession"): customKcalValue, unitValue, time (minutes)
    // and choosenSubUnitEnum (1: miles).
    coredata::NSManagedObjectPtr session() const { return objectForKey("session"); }

    // Kilocalories of this exercise for a daily calorie goal (absent: the stored energy).
    foundation::NSNumber kcalValueForCaloriesGoal(const foundation::NSNumber& caloriesGoal) const;

    // The stored numbers an exercise's energy comes from, its own and its session's (absent when
    // it has no session), so that the energy can be worked out from a record read without an
    // object (kKeyPaths, in the order of the fields).
    struct Values {
        foundation::NSNumber customExercise, fromHK, fromFitbit, unitEnum, coeff, met;
        foundation::NSNumber customKcalValue, unitValue, time, choosenSubUnitEnum;
    };
    static const std::vector<std::string> kKeyPaths;
    static Values valuesOf(const coredata::StoredValues& stored);
    Values values() const;
    // What kcalValueForCaloriesGoal answers for an exercise with these values.
    static foundation::NSNumber kcalValue(const Values& v, const foundation::NSNumber& caloriesGoal);
};
