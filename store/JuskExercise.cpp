#include "store/JuskExercise.h"

using foundation::NSNumber;

NSNumber JuskExercise::kcalValueForCaloriesGoal(const NSNumber& caloriesGoal) const {
    const auto session = this->session();
    auto sessionNumber = [&](std::string_view key) { return session ? session->numberForKey(key) : NSNumber(); };

    if (customExercise().boolValue() || fromHK().boolValue() || fromFitbit().boolValue() || !caloriesGoal.has_value())
        return sessionNumber("customKcalValue");

    const float u = sessionNumber("unitValue").floatValue();
    const float t = sessionNumber("time").floatValue();
    const float k = coeff().floatValue();
    const float m = met().floatValue();
    const float c = caloriesGoal.floatValue();

    switch (unitEnum().integerValue()) {
    case 2:  // a counted amount
        return NSNumber::withFloat(u * k * c / 1440.0f * t);
    case 1: {  // a distance: speed per hour, in miles when the session says so
        float speed = u / t * 60.0f;
        if (sessionNumber("choosenSubUnitEnum").integerValue() == 1)
            speed = static_cast<float>(static_cast<double>(speed) / 1.60934);
        const double kcal = static_cast<double>(speed * k) * static_cast<double>(c) / 1440.0 * static_cast<double>(t);
        return NSNumber::withFloat(static_cast<float>(kcal));
    }
    default:  // a duration, by the activity's metabolic equivalent
        return NSNumber::withFloat(c * m / 1440.0f * t);
    }
}
