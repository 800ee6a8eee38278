#include "platform/foundation/NSCalendar.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>

namespace foundation {

namespace {

// The calendar of a zone, made once per thread and zone (making one reads the zone's rules, which
// costs far more than any one reckoning). Every operation starts by setting the time or clearing
// the fields, so nothing of one reckoning carries over into the next. Null when ICU cannot make it.
icu::Calendar* calendarFor(const NSTimeZone& zone) {
    thread_local std::unordered_map<std::string, std::unique_ptr<icu::Calendar>> calendars;
    auto [it, added] = calendars.try_emplace(zone.name());
    if (!added) return it->second.get();
    UErrorCode status = U_ZERO_ERROR;
    icu::TimeZone* tz = icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.name()));
    auto cal = std::make_unique<icu::GregorianCalendar>(tz, icu::Locale::getRoot(), status);
    if (U_FAILURE(status)) {
        calendars.erase(it);  // tried again next time
        return nullptr;
    }
    // Pure Gregorian rules for every year, as the platform's calendar.
    cal->setGregorianChange(-std::numeric_limits<double>::max(), status);
    cal->setLenient(true);
    it->second = std::move(cal);
    return it->second.get();
}

constexpr double kMaxMillis = 1e16;

bool toMillis(const NSDate& d, UDate& ms) {
    const double v = d.timeIntervalSince1970() * 1000.0;
    if (!std::isfinite(v) || std::fabs(v) > kMaxMillis) return false;
    ms = std::floor(v);
    return true;
}

// Keeps the sub-millisecond part of `original` when a calendar operation moves it by whole millis.
NSDate moved(const NSDate& original, UDate before, UDate after) {
    return original.dateByAddingTimeInterval((after - before) / 1000.0);
}

struct Field {
    NSCalendarUnit unit;
    UCalendarDateFields field;
};

constexpr Field kFields[] = {
    {NSCalendarUnitYear, UCAL_YEAR},     {NSCalendarUnitMonth, UCAL_MONTH},   {NSCalendarUnitDay, UCAL_DATE},
    {NSCalendarUnitHour, UCAL_HOUR_OF_DAY}, {NSCalendarUnitMinute, UCAL_MINUTE}, {NSCalendarUnitSecond, UCAL_SECOND},
    {NSCalendarUnitWeekday, UCAL_DAY_OF_WEEK},
};

int32_t clampInt(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

}  // namespace

std::optional<int64_t> NSDateComponents::valueForComponent(NSCalendarUnit unit) const {
    switch (unit) {
    case NSCalendarUnitYear: return year;
    case NSCalendarUnitMonth: return month;
    case NSCalendarUnitDay: return day;
    case NSCalendarUnitHour: return hour;
    case NSCalendarUnitMinute: return minute;
    case NSCalendarUnitSecond: return second;
    case NSCalendarUnitWeekday: return weekday;
    }
    return std::nullopt;
}

void NSDateComponents::setValue(int64_t value, NSCalendarUnit unit) {
    switch (unit) {
    case NSCalendarUnitYear: year = value; break;
    case NSCalendarUnitMonth: month = value; break;
    case NSCalendarUnitDay: day = value; break;
    case NSCalendarUnitHour: hour = value; break;
    case NSCalendarUnitMinute: minute = value; break;
    case NSCalendarUnitSecond: second = value; break;
    case NSCalendarUnitWeekday: weekday = value; break;
    }
}

NSCalendar NSCalendar::currentCalendar() { return NSCalendar(NSTimeZone::defaultTimeZone()); }

NSDate NSCalendar::startOfDayForDate(const NSDate& date) const {
    auto cal = calendarFor(zone_);
    UDate ms;
    if (!cal || !toMillis(date, ms)) return date;
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(ms, status);
    cal->set(UCAL_HOUR_OF_DAY, 0);
    cal->set(UCAL_MINUTE, 0);
    cal->set(UCAL_SECOND, 0);
    cal->set(UCAL_MILLISECOND, 0);
    const UDate start = cal->getTime(status);
    if (U_FAILURE(status)) return date;
    return NSDate::dateWithTimeIntervalSince1970(start / 1000.0);
}

NSDateComponents NSCalendar::components(uint32_t units, const NSDate& date) const {
    NSDateComponents out;
    auto cal = calendarFor(zone_);
    UDate ms;
    if (!cal || !toMillis(date, ms)) return out;
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(ms, status);
    for (const auto& f : kFields) {
        if (!(units & f.unit)) continue;
        int64_t v = cal->get(f.field, status);
        if (f.unit == NSCalendarUnitMonth) v += 1;
        if (f.unit == NSCalendarUnitYear && cal->get(UCAL_ERA, status) == 0) v = 1 - v;
        if (U_FAILURE(status)) return NSDateComponents{};
        out.setValue(v, f.unit);
    }
    return out;
}

NSDateComponents NSCalendar::components(uint32_t units, const NSDate& fromDate, const NSDate& toDate) const {
    NSDateComponents out;
    auto cal = calendarFor(zone_);
    UDate from, to;
    if (!cal || !toMillis(fromDate, from) || !toMillis(toDate, to)) return out;
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(from, status);
    for (const auto& f : kFields) {
        if (!(units & f.unit) || f.unit == NSCalendarUnitWeekday) continue;
        const int32_t diff = cal->fieldDifference(to, f.field, status);
        if (U_FAILURE(status)) return NSDateComponents{};
        out.setValue(diff, f.unit);
    }
    return out;
}

std::optional<NSDate> NSCalendar::dateFromComponents(const NSDateComponents& c) const {
    auto cal = calendarFor(zone_);
    if (!cal) return std::nullopt;
    cal->clear();
    cal->set(UCAL_YEAR, clampInt(c.year.value_or(1)));
    cal->set(UCAL_MONTH, clampInt(c.month.value_or(1) - 1));
    cal->set(UCAL_DATE, clampInt(c.day.value_or(1)));
    cal->set(UCAL_HOUR_OF_DAY, clampInt(c.hour.value_or(0)));
    cal->set(UCAL_MINUTE, clampInt(c.minute.value_or(0)));
    cal->set(UCAL_SECOND, clampInt(c.second.value_or(0)));
    UErrorCode status = U_ZERO_ERROR;
    const UDate ms = cal->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return NSDate::dateWithTimeIntervalSince1970(ms / 1000.0);
}

std::optional<NSDate> NSCalendar::dateByAddingUnit(NSCalendarUnit unit, int64_t value, const NSDate& date) const {
    NSDateComponents c;
    c.setValue(value, unit);
    return dateByAddingComponents(c, date);
}

std::optional<NSDate> NSCalendar::dateByAddingComponents(const NSDateComponents& c, const NSDate& date) const {
    auto cal = calendarFor(zone_);
    UDate ms;
    if (!cal || !toMillis(date, ms)) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(ms, status);
    for (const auto& f : kFields) {
        if (f.unit == NSCalendarUnitWeekday) continue;
        if (auto v = c.valueForComponent(f.unit); v && *v != 0) cal->add(f.field, clampInt(*v), status);
    }
    if (c.weekday && *c.weekday != 0) cal->add(UCAL_DATE, clampInt(*c.weekday), status);
    const UDate after = cal->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return moved(date, ms, after);
}

int64_t NSCalendar::component(NSCalendarUnit unit, const NSDate& date) const {
    return components(unit, date).valueForComponent(unit).value_or(0);
}

bool NSCalendar::isDate(const NSDate& a, const NSDate& b) const {
    return startOfDayForDate(a) == startOfDayForDate(b);
}

bool NSCalendar::isDateInToday(const NSDate& date) const { return isDate(date, NSDate::now()); }

bool NSCalendar::isDateInTomorrow(const NSDate& date) const {
    auto tomorrow = dateByAddingUnit(NSCalendarUnitDay, 1, NSDate::now());
    return tomorrow && isDate(date, *tomorrow);
}

bool NSCalendar::isDateInYesterday(const NSDate& date) const {
    auto yesterday = dateByAddingUnit(NSCalendarUnitDay, -1, NSDate::now());
    return yesterday && isDate(date, *yesterday);
}

}  // namespace foundation
