#include "widgetdata/MeasurementManager.h"

#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSStringLocalized.h"
#include "widgetdata/LocalizationManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

int64_t wholeValue(double x) {
    if (!std::isfinite(x)) return 0;
    return static_cast<int64_t>(std::clamp(x, -9.0e18, 9.0e18));
}

std::string waterTextFor(long unit, double amount, bool isShort) {
    const char* name = nullptr;
    switch (unit) {
        case 0: name = "ml"; break;
        case 1: name = "oz"; break;
        case 2: name = "cup"; break;
        default: return {};
    }
    const std::string prefix = std::string("unit.") + name + (isShort ? ".short" : "");
    const auto locale = foundation::NSLocale::localeWithLocaleIdentifier(LocalizationManager::shared().currentLanguageCode());
    const std::optional<std::string> table("Measurement");
    if (unit == 0) {
        return foundation::stringWithFormat(localizedString(prefix + " %d", table), locale, wholeValue(amount));
    }
    const double rounded = std::round(amount);  // half away from zero
    if (std::fabs(amount - rounded) < 0.1) {
        return foundation::stringWithFormat(localizedString(prefix + " %d", table), locale, wholeValue(rounded));
    }
    return foundation::stringWithFormat(localizedString(prefix + " %g", table), locale, amount);
}

}  // namespace

std::string MeasurementManager::shortWaterText(long unit, double amount) {
    return waterTextFor(unit, amount, true);
}

std::string MeasurementManager::waterText(long unit, double amount) {
    return waterTextFor(unit, amount, false);
}
