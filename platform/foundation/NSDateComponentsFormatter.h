// The text of a duration in calendar units ("2d 5h 30m"): the components between two dates in
// the allowed units, each written with its unit name in the formatter's locale and units style
// (ICU's measure formatting). Units that come out as zero are left out, except that a duration
// with nothing else shows its smallest allowed unit. A number and its unit are joined by a
// no-break space. An object belongs to one thread at a time.
#pragma once

#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSLocale.h"

#include <cstdint>
#include <optional>
#include <string>

namespace foundation {

class NSDateComponentsFormatter {
public:
    enum class UnitsStyle { abbreviated, shortStyle, full };

    // The device's calendar and locale, days, hours and minutes, abbreviated.
    NSDateComponentsFormatter();

    void setCalendar(NSCalendar calendar) { calendar_ = std::move(calendar); }
    void setLocale(NSLocale locale) { locale_ = std::move(locale); }
    // NSCalendarUnit bits; days, hours, minutes and seconds are shown.
    void setAllowedUnits(uint32_t units) { allowedUnits_ = units; }
    void setUnitsStyle(UnitsStyle style) { style_ = style; }

    // Nothing when no unit is allowed or the dates are too far apart for the calendar.
    std::optional<std::string> stringFromDate(const NSDate& from, const NSDate& to) const;
    std::optional<std::string> stringFromTimeInterval(double seconds) const;

private:
    NSCalendar calendar_;
    NSLocale locale_;
    uint32_t allowedUnits_ = NSCalendarUnitDay | NSCalendarUnitHour | NSCalendarUnitMinute;
    UnitsStyle style_ = UnitsStyle::abbreviated;
};

}  // namespace foundation
