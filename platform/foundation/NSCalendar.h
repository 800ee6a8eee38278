// The Gregorian calendar of the device, in a time zone (the device zone unless set): day
// boundaries, components and calendar arithmetic. A plain value; any thread.
#pragma once

#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSTimeZone.h"

#include <cstdint>
#include <optional>

namespace foundation {

enum NSCalendarUnit : uint32_t {
    NSCalendarUnitYear = 1u << 2,
    NSCalendarUnitMonth = 1u << 3,
    NSCalendarUnitDay = 1u << 4,
    NSCalendarUnitHour = 1u << 5,
    NSCalendarUnitMinute = 1u << 6,
    NSCalendarUnitSecond = 1u << 7,
    NSCalendarUnitWeekday = 1u << 9,
};

// Calendar fields; a field left unset is absent.
struct NSDateComponents {
    std::optional<int64_t> year{}, month{}, day{}, hour{}, minute{}, second{}, weekday{};

    std::optional<int64_t> valueForComponent(NSCalendarUnit unit) const;
    void setValue(int64_t value, NSCalendarUnit unit);
    bool operator==(const NSDateComponents&) const = default;
};

class NSCalendar {
public:
    // The Gregorian calendar in the device's zone at the time of the call.
    static NSCalendar currentCalendar();
    explicit NSCalendar(NSTimeZone zone) : zone_(std::move(zone)) {}

    const NSTimeZone& timeZone() const { return zone_; }
    void setTimeZone(NSTimeZone zone) { zone_ = std::move(zone); }

    NSDate startOfDayForDate(const NSDate& date) const;
    // `units` is a set of NSCalendarUnit bits; weekday is 1 for Sunday to 7 for Saturday.
    NSDateComponents components(uint32_t units, const NSDate& date) const;
    // The difference between two dates in the given units, largest unit first.
    NSDateComponents components(uint32_t units, const NSDate& fromDate, const NSDate& toDate) const;
    // Unset fields count from the start (year 1, January, day 1, 00:00:00); out-of-range values roll
    // over (day 0 is the last day of the previous month).
    std::optional<NSDate> dateFromComponents(const NSDateComponents& components) const;
    std::optional<NSDate> dateByAddingUnit(NSCalendarUnit unit, int64_t value, const NSDate& date) const;
    std::optional<NSDate> dateByAddingComponents(const NSDateComponents& components, const NSDate& date) const;
    int64_t component(NSCalendarUnit unit, const NSDate& date) const;

    bool isDate(const NSDate& a, const NSDate& inSameDayAsDate) const;
    bool isDateInToday(const NSDate& date) const;
    bool isDateInTomorrow(const NSDate& date) const;
    bool isDateInYesterday(const NSDate& date) const;

private:
    NSTimeZone zone_;
};

}  // namespace foundation
