// A point in time: seconds since 2001-01-01T00:00:00Z, as the platform counts them. A plain value;
// any thread. `now()` follows the clock override (Clock.h) so tests and `--now` can fix the present.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

class NSDate {
public:
    // Seconds between 1970-01-01T00:00:00Z and 2001-01-01T00:00:00Z.
    static constexpr double timeIntervalBetween1970AndReferenceDate = 978307200.0;

    NSDate() = default;
    explicit NSDate(double timeIntervalSinceReferenceDate) : t_(timeIntervalSinceReferenceDate) {}

    static NSDate now();
    static NSDate dateWithTimeIntervalSinceReferenceDate(double s) { return NSDate(s); }
    static NSDate dateWithTimeIntervalSince1970(double s) {
        return NSDate(s - timeIntervalBetween1970AndReferenceDate);
    }
    static NSDate dateWithTimeIntervalSinceNow(double s) { return now().dateByAddingTimeInterval(s); }

    double timeIntervalSinceReferenceDate() const { return t_; }
    double timeIntervalSince1970() const { return t_ + timeIntervalBetween1970AndReferenceDate; }
    double timeIntervalSinceNow() const { return t_ - now().t_; }
    double timeIntervalSinceDate(const NSDate& other) const { return t_ - other.t_; }
    NSDate dateByAddingTimeInterval(double s) const { return NSDate(t_ + s); }

    auto operator<=>(const NSDate&) const = default;

    // "2026-12-14T05:58:24Z" in UTC; milliseconds ("…24.5Z") only when not zero.
    std::string iso8601() const;
    // Accepts "YYYY-MM-DDTHH:MM[:SS[.fff]]" followed by "Z", "±HH:MM" or "±HHMM".
    static std::optional<NSDate> fromISO8601(std::string_view text);

    // The platform's description: "2026-12-14 05:58:24 +0000".
    std::string description() const;

private:
    double t_ = 0.0;
};

// Days since 1970-01-01 of a day of the proleptic Gregorian calendar (month 1-12, day 1-31), and
// back; exact for every year an int64_t of days can hold. The one reckoning of calendar days that
// dates and property-list dates share.
int64_t daysFromCivil(int64_t year, unsigned month, unsigned day);
void civilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day);

}  // namespace foundation
