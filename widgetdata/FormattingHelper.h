// The text of a metric amount (grams, millilitres): whole numbers above 30, one fraction digit at
// most up to 30, in the device's locale, rounding half to even. The two formatters are built
// once and then only read; any thread.
#pragma once

#include <string>

class FormattingHelper {
public:
    static std::string metricQuantityString(double x);
};
