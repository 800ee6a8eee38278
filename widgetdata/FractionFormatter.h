// Quantities of servings as a cook writes them: a whole number with a vulgar fraction ("1 ½",
// "⅔") when the fractional part lies within one of twelve narrow ranges, else a decimal text
// with at most two fraction digits and the device locale's separators. The table is built once
// and then only read; any thread.
#pragma once

#include <string>
#include <vector>

class FractionFormatter {
public:
    struct FractionRounding {
        double lower;  // both bounds included
        double upper;
        std::string replacement;
    };

    // The twelve rows, in the order they are searched.
    static const std::vector<FractionRounding>& table();

    static std::string format(double x);
};
