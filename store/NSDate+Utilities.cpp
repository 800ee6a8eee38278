/*
 * Builds each day boundary by taking the date's year, month and day in the current calendar and
 * setting a time of day on them, so the four boundary functions differ only in the hour, minute
 * and second they pass. Day offsets compare the starts of both days, and the day-and-month text is
 * prefixed with a localized relative word when one applies.
 */
#include "store/NSDate+Utilities.h"

#include "platform/foundation/AppLocalization.h"
#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSString.h"

#include <optional>

namespace NSDateUtilities {

using foundation::NSCalendar;
using foundation::NSDateComponents;

namespace {

// The date's year, month and day with the given time of day.
NSDate atTimeOfDay(const NSDate& date, std::optional<int64_t> hour, std::optional<int64_t> minute,
                   std::optional<int64_t> second) {
    const NSCalendar calendar = NSCalendar::currentCalendar();
    NSDateComponents c = calendar.components(
        foundation::NSCalendarUnitYear | foundation::NSCalendarUnitMonth | foundation::NSCalendarUnitDay, date);
    c.hour = hour;
    c.minute = minute;
    c.second = second;
    // When the calendar cannot build a date from the components, the input date comes back
    // unchanged rather than nothing.
    return calendar.dateFromComponents(c).value_or(date);
}

}  // namespace

NSDate beginOfDay(const NSDate& date) { return atTimeOfDay(date, std::nullopt, std::nullopt, std::nullopt); }

NSDate endOfDay(const NSDate& date) { return atTimeOfDay(date, 23, 59, 0); }

NSDate dayDate(const NSDate& date) { return atTimeOfDay(date, 0, 0, 0); }

NSDate exportDate(const NSDate& date) { return atTimeOfDay(date, 12, 0, 0); }

int64_t dayOffsetFromDate(const NSDate& date, const NSDate& other) {
    const NSCalendar calendar = NSCalendar::currentCalendar();
    // Measuring between the two starts of day counts calendar days, not elapsed time: 23:00
    // yesterday to 01:00 today gives 1, not 0. A missing day component gives 0.
    return calendar.components(foundation::NSCalendarUnitDay, beginOfDay(other), beginOfDay(date)).day.value_or(0);
}

int64_t dayOffsetFromNow(const NSDate& date) { return dayOffsetFromDate(date, NSDate::now()); }

std::string formattedDayAndMonth(const NSDate& date) {
    const NSCalendar calendar = NSCalendar::currentCalendar();
    std::optional<std::string> word;
    // At most one of today, tomorrow and yesterday can hold, so the order of the checks decides
    // nothing.
    if (calendar.isDateInToday(date)) word = foundation::AppLocalization::localizedString("today");
    else if (calendar.isDateInTomorrow(date)) word = foundation::AppLocalization::localizedString("tomorrow");
    else if (calendar.isDateInYesterday(date)) word = foundation::AppLocalization::localizedString("yesterday");

    foundation::NSDateFormatter formatter;
    formatter.setLocale(foundation::AppLocalization::locale());
    formatter.setTimeZone(calendar.timeZone());
    // A template rather than a fixed format lets the locale choose the order of month and day.
    formatter.setLocalizedDateFormatFromTemplate("MMMMd");
    const std::string text = formatter.stringFromDate(date);
    return word ? foundation::stringWithFormat("%@, %@", *word, text) : text;
}

}  // namespace NSDateUtilities
