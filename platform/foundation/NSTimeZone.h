// Time zones by their IANA name. The device zone is the environment's (Environment.h): the zone of
// `TZ` (else the system's) unless the widget host's `--tz` or `setDefaultTimeZone` names one. A
// plain value; any thread.
#pragma once

#include "platform/foundation/NSDate.h"

#include <optional>
#include <string>

namespace foundation {

class NSTimeZone {
public:
    // The zone of that name, or nothing when the name is unknown.
    static std::optional<NSTimeZone> timeZoneWithName(const std::string& name);
    static NSTimeZone timeZoneForSecondsFromGMT(int seconds);
    static NSTimeZone utc() { return timeZoneForSecondsFromGMT(0); }

    // The device zone (also what `localTimeZone` and `systemTimeZone` answer).
    static NSTimeZone defaultTimeZone();
    static NSTimeZone localTimeZone() { return defaultTimeZone(); }
    static NSTimeZone systemTimeZone() { return defaultTimeZone(); }
    // Replaces the device zone; false (and no change) when the name is unknown.
    static bool setDefaultTimeZone(const std::string& name);
    // Back to the zone of `TZ` or the system.
    static void resetDefaultTimeZone();

    const std::string& name() const { return name_; }
    int secondsFromGMTForDate(const NSDate& date) const;
    int secondsFromGMT() const { return secondsFromGMTForDate(NSDate::now()); }

    bool operator==(const NSTimeZone& other) const = default;

private:
    explicit NSTimeZone(std::string name) : name_(std::move(name)) {}
    std::string name_;
};

}  // namespace foundation
