#include "widgetdata/FractionFormatter.h"

#include "platform/foundation/NSNumberFormatter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

using foundation::NSNumberFormatter;

const std::vector<FractionFormatter::FractionRounding>& FractionFormatter::table() {
    // The eighths end one unit in the last place below x.xxx5, so that value itself is outside.
    static const std::vector<FractionRounding> rows = {
        {0.1245, 0.13449999999999998, "\u215B"},   // ⅛
        {0.245, 0.254, "\u00BC"},                  // ¼
        {0.325, 0.334, "\u2153"},                  // ⅓
        {0.3745, 0.38449999999999995, "\u215C"},   // ⅜
        {0.395, 0.404, "\u2156"},                  // ⅖
        {0.495, 0.504, "\u00BD"},                  // ½
        {0.595, 0.604, "\u2157"},                  // ⅗
        {0.6245, 0.6344999999999998, "\u215D"},    // ⅝
        {0.655, 0.674, "\u2154"},                  // ⅔
        {0.745, 0.754, "\u00BE"},                  // ¾
        {0.795, 0.804, "\u2158"},                  // ⅘
        {0.8745, 0.8844999999999998, "\u215E"},    // ⅞
    };
    return rows;
}

namespace {

// Made per call: the device's locale gives the separators, and it may change between calls.
NSNumberFormatter decimalFormatter() {
    NSNumberFormatter f;
    f.setNumberStyle(NSNumberFormatter::Style::decimal);
    f.setUsesGroupingSeparator(true);
    f.setMinimumFractionDigits(0);
    f.setMaximumFractionDigits(2);
    f.setMinimumIntegerDigits(1);
    return f;
}

std::string decimalText(double x) {
    if (auto text = decimalFormatter().stringFromDouble(x)) return *text;
    double rounded = std::round(x * 100.0) / 100.0;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", rounded);
    return buffer;
}

}  // namespace

std::string FractionFormatter::format(double x) {
    // Values without a whole part in 64 bits (and NaN) have no fraction to show.
    if (!std::isfinite(x) || std::fabs(x) >= 9.2e18) return decimalText(x);
    const int64_t whole = static_cast<int64_t>(x);
    const double fraction = x - static_cast<double>(whole);
    if (fraction == 0.0) return std::to_string(whole);
    for (const FractionRounding& row : table()) {
        if (row.lower <= fraction && fraction <= row.upper) {
            return whole == 0 ? row.replacement : std::to_string(whole) + " " + row.replacement;
        }
    }
    return decimalText(x);
}
