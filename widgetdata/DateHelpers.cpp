#include "widgetdata/DateHelpers.h"

#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSTimeZone.h"
#include "widgetdata/LocalizationManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

using foundation::NSCalendar;
using foundation::NSCalendarUnitDay;
using foundation::NSCalendarUnitMonth;
using foundation::NSCalendarUnitYear;
using foundation::NSDate;
using foundation::NSDateFormatter;
using foundation::NSLocale;
using foundation::NSTimeZone;

namespace {

// The platform's fixed-offset zones reach 18 hours either way.
constexpr int kLargestZoneOffset = 18 * 3600;

std::string formatInAppLanguage(const NSDate& date, const char* dateTemplate) {
    NSDateFormatter formatter;
    formatter.setLocale(NSLocale::localeWithLocaleIdentifier(LocalizationManager::shared().currentLanguageCode()));
    formatter.setLocalizedDateFormatFromTemplate(dateTemplate);
    formatter.setTimeZone(NSTimeZone::defaultTimeZone());
    return formatter.stringFromDate(date);
}

}  // namespace

namespace Date {

NSDate startOfDay(const NSDate& date) {
    const NSCalendar calendar = NSCalendar::currentCalendar();
    auto parts = calendar.components(NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay, date);
    return calendar.dateFromComponents(parts).value_or(date);
}

NSDate nextDay(const NSDate& date) {
    return NSCalendar::currentCalendar().dateByAddingUnit(NSCalendarUnitDay, 1, date).value_or(NSDate::now());
}

std::string relativeDayText(const NSDate& date, float offsetHours, const NSDate& reference) {
    NSCalendar calendar = NSCalendar::currentCalendar();
    const char* key = nullptr;
    if (offsetHours != 0.0f) {
        const double wholeHours = std::trunc(static_cast<double>(offsetHours));
        if (std::isfinite(wholeHours) && std::fabs(wholeHours * 3600.0) <= kLargestZoneOffset) {
            calendar.setTimeZone(NSTimeZone::timeZoneForSecondsFromGMT(static_cast<int>(wholeHours) * 3600));
        }
    } else if (!calendar.isDateInToday(reference)) {
        return monthAndDayText(date);
    }
    if (calendar.isDateInToday(date)) {
        key = "today";
    } else if (calendar.isDateInTomorrow(date)) {
        key = "tomorrow";
    } else if (calendar.isDateInYesterday(date)) {
        key = "yesterday";
    }
    return key ? localizedString(key) : monthAndDayText(date);
}

}  // namespace Date

std::string monthAndDayText(const NSDate& date) {
    return formatInAppLanguage(date, "MMMMd");
}

std::string timeText(const NSDate& date) {
    return formatInAppLanguage(date, "jj:mm");
}

float deviceGMTOffsetHours() { return deviceGMTOffsetHours(NSDate::now()); }

float deviceGMTOffsetHours(const NSDate& at) {
    const int seconds = NSTimeZone::defaultTimeZone().secondsFromGMTForDate(at);
    const int wholeHours = seconds / 3600;
    const int minutes = std::abs(seconds / 60) % 60;
    return static_cast<float>(wholeHours) + static_cast<float>(minutes) / 60.0f;
}

NSDate shiftedToGMTOffset(const NSDate& date, float offsetHours) {
    // The device's offset at the date itself, not today's: a fast recorded before a daylight-saving
    // change was stored with the offset of its own moment, and it reads right in the device zone.
    const float device = deviceGMTOffsetHours(date);
    if (offsetHours == device || !std::isfinite(offsetHours)) return date;
    const float back = device * -3600.0f;
    const float forward = offsetHours * 3600.0f;
    return date.dateByAddingTimeInterval(static_cast<double>(back)).dateByAddingTimeInterval(static_cast<double>(forward));
}

std::string timeTextWithGMTOffset(const NSDate& date, float offsetHours) {
    std::string text = timeText(shiftedToGMTOffset(date, offsetHours)) + " GMT";
    if (offsetHours >= 0.0f) text += "+";
    const double whole = std::isfinite(offsetHours) ? std::trunc(static_cast<double>(offsetHours)) : 0.0;
    text += std::to_string(static_cast<int64_t>(std::clamp(whole, -1.0e15, 1.0e15)));
    return text;
}
