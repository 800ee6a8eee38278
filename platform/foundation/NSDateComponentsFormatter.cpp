#include "platform/foundation/NSDateComponentsFormatter.h"

#include <unicode/locid.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/uchar.h>

#include <cmath>
#include <memory>
#include <vector>

namespace foundation {

NSDateComponentsFormatter::NSDateComponentsFormatter()
    : calendar_(NSCalendar::currentCalendar()), locale_(NSLocale::currentLocale()) {}

std::optional<std::string> NSDateComponentsFormatter::stringFromTimeInterval(double seconds) const {
    if (!std::isfinite(seconds)) return std::nullopt;
    const NSDate start = NSDate::now();
    return stringFromDate(start, start.dateByAddingTimeInterval(seconds));
}

std::optional<std::string> NSDateComponentsFormatter::stringFromDate(const NSDate& from, const NSDate& to) const {
    struct Unit {
        NSCalendarUnit unit;
        icu::MeasureUnit* (*make)(UErrorCode&);
    };
    const Unit units[] = {
        {NSCalendarUnitDay, icu::MeasureUnit::createDay},
        {NSCalendarUnitHour, icu::MeasureUnit::createHour},
        {NSCalendarUnitMinute, icu::MeasureUnit::createMinute},
        {NSCalendarUnitSecond, icu::MeasureUnit::createSecond},
    };
    uint32_t shown = 0;
    for (const Unit& u : units) shown |= allowedUnits_ & u.unit;
    if (shown == 0) return std::nullopt;
    if (!std::isfinite(from.timeIntervalSinceReferenceDate()) || !std::isfinite(to.timeIntervalSinceReferenceDate()) ||
        std::fabs(to.timeIntervalSinceDate(from)) > 1.0e13) {
        return std::nullopt;
    }
    const NSDateComponents parts = calendar_.components(shown, from, to);

    UErrorCode status = U_ZERO_ERROR;
    std::vector<icu::Measure> measures;
    const Unit* smallest = nullptr;
    for (const Unit& u : units) {
        if (!(shown & u.unit)) continue;
        smallest = &u;
        int64_t value = parts.valueForComponent(u.unit).value_or(0);
        if (value == 0) continue;
        measures.emplace_back(icu::Formattable(value), u.make(status), status);
    }
    if (measures.empty() && smallest != nullptr) {
        measures.emplace_back(icu::Formattable(int64_t{0}), smallest->make(status), status);
    }
    if (U_FAILURE(status)) return std::nullopt;

    // Abbreviated is the narrow width, except in Turkish, whose narrow letters ("16s 30d" for
    // hours and minutes) read as seconds and days; its short forms ("16 sa. 30 dk.") do not.
    UMeasureFormatWidth width = UMEASFMT_WIDTH_NARROW;
    if (style_ == UnitsStyle::full) width = UMEASFMT_WIDTH_WIDE;
    if (style_ == UnitsStyle::shortStyle || (style_ == UnitsStyle::abbreviated && locale_.languageCode() == "tr"))
        width = UMEASFMT_WIDTH_SHORT;
    icu::MeasureFormat format(icu::Locale(locale_.icuIdentifier().c_str()), width, status);
    if (U_FAILURE(status)) return std::nullopt;
    icu::UnicodeString out;
    icu::FieldPosition pos;
    format.formatMeasures(measures.data(), static_cast<int32_t>(measures.size()), out, pos, status);
    if (U_FAILURE(status)) return std::nullopt;
    // Each number keeps its unit: a blank after a digit becomes a no-break space, so that a text
    // too long for its line breaks between units ("16 h / 30 min"), never inside one.
    for (int32_t i = 1; i + 1 < out.length(); ++i) {
        if (out.charAt(i) == u' ' && u_isdigit(out.charAt(i - 1)) && !u_isdigit(out.charAt(i + 1)))
            out.setCharAt(i, u'\u00A0');
    }
    std::string text;
    out.toUTF8String(text);
    return text;
}

}  // namespace foundation
