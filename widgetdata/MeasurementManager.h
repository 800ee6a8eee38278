// Water amounts as texts in the user's water unit (0 millilitres, 1 US fluid ounces, 2 US cups).
// The number is shown with one fraction digit at most, and the unit word is the one for the number
// as shown: a whole number's word when the shown number has no fraction digit, else the word the
// app language gives that decimal. Keys of the "Measurement" table; stateless, any thread.
#pragma once

#include <string>

class MeasurementManager {
public:
    // The number of a water amount as the water texts show it: at most one fraction digit (half to
    // even), the app language's decimal separator, no grouping.
    static std::string amountText(double amount);
    // The value that `amountText` shows (1.07 shows as 1.1, 0.96 as 1), for words that must agree
    // with the number the reader sees rather than with the stored one.
    static double shownAmount(double amount);
    // The unit word that follows `amountText` of the same amount.
    static std::string shortWaterText(long unit, double amount);
    static std::string waterText(long unit, double amount);
};
