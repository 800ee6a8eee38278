#include "widgetdata/FormattingHelper.h"

#include "platform/foundation/NSNumberFormatter.h"

#include <cmath>
#include <cstdint>
#include <algorithm>

using foundation::NSNumberFormatter;

namespace {

NSNumberFormatter makeFormatter(int maximumFractionDigits) {
    NSNumberFormatter f;
    f.setMinimumFractionDigits(0);
    f.setMaximumFractionDigits(maximumFractionDigits);
    f.setMinimumIntegerDigits(1);
    return f;
}

}  // namespace

std::string FormattingHelper::metricQuantityString(double x) {
    static const NSNumberFormatter whole = makeFormatter(0);
    static const NSNumberFormatter oneDigit = makeFormatter(1);
    const NSNumberFormatter& formatter = x > 30.0 ? whole : oneDigit;
    if (auto text = formatter.stringFromDouble(x)) return *text;
    // The formatter always answers; this only keeps the integer text as the last resort.
    if (!std::isfinite(x)) return "0";
    double clamped = std::clamp(x, -9.2e18, 9.2e18);
    return std::to_string(static_cast<int64_t>(clamped));
}
