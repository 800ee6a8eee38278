/*
 * Turns water amounts into texts in the current app language. Each call builds a fresh formatter,
 * so a language change applies to the next text. The same formatter prints the number and, by
 * parsing its own output back, gives the value the reader sees. The unit word is then chosen from
 * that shown value, so "1.07" reads as "1.1" with the decimal wording and "0.96" reads as "1" with
 * the whole-number wording.
 */
#include "widgetdata/MeasurementManager.h"

#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSNumberFormatter.h"
#include "platform/foundation/NSStringLocalized.h"
#include "widgetdata/LocalizationManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Rebuilt on every call from the language code derived at that moment, so a custom language set in
// the shared preferences counts at once.
foundation::NSLocale appLocale() {
    return foundation::NSLocale::localeWithLocaleIdentifier(LocalizationManager::shared().currentLanguageCode());
}

foundation::NSNumberFormatter amountFormatter() {
    foundation::NSNumberFormatter formatter;
    formatter.setNumberStyle(foundation::NSNumberFormatter::Style::decimal);
    formatter.setLocale(appLocale());
    formatter.setUsesGroupingSeparator(false);
    formatter.setMaximumFractionDigits(1);
    return formatter;
}

// NaN and the infinities give 0; the clamp keeps the cast inside the int64_t range, where
// converting a larger double would be undefined.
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
        // A unit other than 0, 1 or 2 gives an empty text.
        default: return {};
    }
    // For example, unit 1 with isShort gives keys such as "unit.oz.short %d" in the "Measurement"
    // table.
    const std::string prefix = std::string("unit.") + name + (isShort ? ".short" : "");
    const std::optional<std::string> table("Measurement");
    const double shown = MeasurementManager::shownAmount(amount);
    // The word follows the shown value: 0.96 shows as 1 and takes the "%d" key with 1, while 1.07
    // shows as 1.1 and takes the "%g" key. A non-finite value also takes the whole path and prints
    // 0.
    if (!std::isfinite(shown) || shown == std::trunc(shown)) {
        return foundation::stringWithFormat(localizedString(prefix + " %d", table), appLocale(), wholeValue(shown));
    }
    return foundation::stringWithFormat(localizedString(prefix + " %g", table), appLocale(), shown);
}

}  // namespace

std::string MeasurementManager::amountText(double amount) {
    return amountFormatter().stringFromDouble(amount).value_or("");
}

double MeasurementManager::shownAmount(double amount) {
    const foundation::NSNumberFormatter formatter = amountFormatter();
    const std::optional<std::string> text = formatter.stringFromDouble(amount);
    // When formatting or parsing back fails, the stored amount stands in for the shown one.
    if (!text) return amount;
    const foundation::NSNumber shown = formatter.numberFromString(*text);
    return shown ? shown.doubleValue() : amount;
}

std::string MeasurementManager::shortWaterText(long unit, double amount) {
    return waterTextFor(unit, amount, true);
}

std::string MeasurementManager::waterText(long unit, double amount) {
    return waterTextFor(unit, amount, false);
}
