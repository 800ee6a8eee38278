#include "tools/host-app/DateExpression.h"

#include <charconv>
#include <cstdint>

namespace hostapp {

using foundation::NSCalendar;
using foundation::NSDate;

namespace {

// Reads a signed count such as "+3" or "-12" at the start of `text`; the rest stays in `text`.
bool readSignedCount(std::string_view& text, int64_t& value) {
    if (text.empty() || (text[0] != '+' && text[0] != '-')) return false;
    const bool negative = text[0] == '-';
    text.remove_prefix(1);
    int64_t n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end == text.data() || n > 100000) return false;
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    value = negative ? -n : n;
    return true;
}

bool readTwoDigits(std::string_view& text, int max, int64_t& value) {
    if (text.size() < 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') return false;
    value = (text[0] - '0') * 10 + (text[1] - '0');
    text.remove_prefix(2);
    return value <= max;
}

std::optional<NSDate> relativeToNow(std::string_view rest, const NSDate& now, const NSCalendar& calendar) {
    if (rest.empty()) return now;
    int64_t n = 0;
    if (!readSignedCount(rest, n) || rest.size() != 1) return std::nullopt;
    switch (rest[0]) {
    case 's': return now.dateByAddingTimeInterval(static_cast<double>(n));
    case 'm': return now.dateByAddingTimeInterval(static_cast<double>(n) * 60);
    case 'h': return now.dateByAddingTimeInterval(static_cast<double>(n) * 3600);
    case 'd': return calendar.dateByAddingUnit(foundation::NSCalendarUnitDay, n, now);
    default: return std::nullopt;
    }
}

std::optional<NSDate> relativeToToday(std::string_view rest, const NSDate& now, const NSCalendar& calendar) {
    int64_t days = 0;
    if (!rest.empty() && rest[0] != ' ' && !readSignedCount(rest, days)) return std::nullopt;
    int64_t hour = 0, minute = 0, second = 0;
    if (!rest.empty()) {
        if (rest[0] != ' ') return std::nullopt;
        rest.remove_prefix(1);
        if (!readTwoDigits(rest, 23, hour) || rest.empty() || rest[0] != ':') return std::nullopt;
        rest.remove_prefix(1);
        if (!readTwoDigits(rest, 59, minute)) return std::nullopt;
        if (!rest.empty()) {
            if (rest[0] != ':') return std::nullopt;
            rest.remove_prefix(1);
            if (!readTwoDigits(rest, 59, second) || !rest.empty()) return std::nullopt;
        }
    }
    // Calendar arithmetic on the day's components, so a day across a daylight-saving change still
    // starts at its own midnight and "08:00" is eight o'clock on the wall clock.
    auto c = calendar.components(foundation::NSCalendarUnitYear | foundation::NSCalendarUnitMonth |
                                     foundation::NSCalendarUnitDay,
                                 now);
    c.day = *c.day + days;
    c.hour = hour;
    c.minute = minute;
    c.second = second;
    return calendar.dateFromComponents(c);
}

}  // namespace

std::optional<NSDate> parseDateExpression(std::string_view text, const NSDate& now, const NSCalendar& calendar) {
    if (text.starts_with("now")) return relativeToNow(text.substr(3), now, calendar);
    if (text.starts_with("today")) return relativeToToday(text.substr(5), now, calendar);
    // An ISO 8601 text must name its offset; a local time without one would be ambiguous.
    if (text.size() < 17) return std::nullopt;
    const char last = text.back();
    const bool hasZone = last == 'Z' || text.find('+', 10) != std::string_view::npos ||
                         text.find('-', 10) != std::string_view::npos;
    if (!hasZone) return std::nullopt;
    return NSDate::fromISO8601(text);
}

}  // namespace hostapp
