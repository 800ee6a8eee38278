// Water amounts as texts in the user's water unit (0 millilitres, 1 US fluid ounces, 2 US cups):
// a whole number when the amount is within a tenth of one, else the amount with its decimals in
// the app language's form. Keys of the "Measurement" table; stateless, any thread.
#pragma once

#include <string>

class MeasurementManager {
public:
    static std::string shortWaterText(long unit, double amount);
    static std::string waterText(long unit, double amount);
};
