/*
 * Turns an exercise and its session into kilocalories for a daily calorie goal. The numbers come
 * from the object's getters (values) or from a record read by key path (valuesOf); both fill the
 * same Values, so kcalValue answers alike for either.
 */
#include "store/JuskExercise.h"

#include "platform/coredata/StoredValues.h"

using foundation::NSNumber;

// Each path's position is the index valuesOf reads it from and follows the order of Values'
// fields, so the three must change together.
const std::vector<std::string> JuskExercise::kKeyPaths = {
    "customExercise", "fromHK", "fromFitbit", "unitEnum", "coeff", "met",
    "session.customKcalValue", "session.unitValue", "session.time", "session.choosenSubUnitEnum"};

JuskExercise::Values JuskExercise::valuesOf(const coredata::StoredValues& stored) {
    return {stored.number(0), stored.number(1), stored.number(2), stored.number(3), stored.number(4),
            stored.number(5), stored.number(6), stored.number(7), stored.number(8), stored.number(9)};
}

JuskExercise::Values JuskExercise::values() const {
    const auto session = this->session();
    auto sessionNumber = [&](std::string_view key) { return session ? session->numberForKey(key) : NSNumber(); };
    return {customExercise(),
            fromHK(),
            fromFitbit(),
            unitEnum(),
            coeff(),
            met(),
            sessionNumber("customKcalValue"),
            sessionNumber("unitValue"),
            sessionNumber("time"),
            sessionNumber("choosenSubUnitEnum")};
}

NSNumber JuskExercise::kcalValueForCaloriesGoal(const NSNumber& caloriesGoal) const {
    return kcalValue(values(), caloriesGoal);
}

NSNumber JuskExercise::kcalValue(const Values& v, const NSNumber& caloriesGoal) {
    // Hand-made and imported exercises, and any exercise without a goal, return the stored session
    // energy unchanged.
    if (v.customExercise.boolValue() || v.fromHK.boolValue() || v.fromFitbit.boolValue() || !caloriesGoal.has_value())
        return v.customKcalValue;

    const float u = v.unitValue.floatValue();
    const float t = v.time.floatValue();
    const float k = v.coeff.floatValue();
    const float m = v.met.floatValue();
    const float c = caloriesGoal.floatValue();

    switch (v.unitEnum.integerValue()) {
    case 2:  // a counted amount
        // Single precision, left to right: amount 10, coeff 0.5, goal 2000, 30 minutes gives about
        // 208.3 kcal.
        return NSNumber::withFloat(u * k * c / 1440.0f * t);
    case 1: {  // a distance: speed per hour, in miles when the session says so
        // 5 over 30 minutes is a speed of 10 per hour.
        float speed = u / t * 60.0f;
        if (v.choosenSubUnitEnum.integerValue() == 1)
            speed = static_cast<float>(static_cast<double>(speed) / 1.60934);
        // Only speed times coeff is in float; the rest is in double, narrowed once.
        const double kcal = static_cast<double>(speed * k) * static_cast<double>(c) / 1440.0 * static_cast<double>(t);
        return NSNumber::withFloat(static_cast<float>(kcal));
    }
    default:  // a duration, by the activity's metabolic equivalent
        // Goal 2000, met 8, 30 minutes gives about 333.3 kcal.
        return NSNumber::withFloat(c * m / 1440.0f * t);
    }
}
