#include "platform/foundation/NSTimeZone.h"

#include "platform/foundation/Environment.h"

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <memory>

namespace foundation {

namespace {

std::unique_ptr<icu::TimeZone> makeZone(const std::string& name) {
    std::unique_ptr<icu::TimeZone> tz(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name)));
    if (!tz || *tz == icu::TimeZone::getUnknown()) return nullptr;
    return tz;
}

}  // namespace

std::optional<NSTimeZone> NSTimeZone::timeZoneWithName(const std::string& name) {
    if (name.empty() || !makeZone(name)) return std::nullopt;
    return NSTimeZone(name);
}

NSTimeZone NSTimeZone::timeZoneForSecondsFromGMT(int seconds) {
    if (seconds == 0) return NSTimeZone("GMT");
    const int a = seconds < 0 ? -seconds : seconds;
    char buf[32];
    std::snprintf(buf, sizeof buf, "GMT%c%02d:%02d", seconds < 0 ? '-' : '+', a / 3600 % 100, a / 60 % 60);
    return NSTimeZone(buf);
}

NSTimeZone NSTimeZone::defaultTimeZone() { return NSTimeZone(Environment::current().effectiveTimeZoneName()); }

bool NSTimeZone::setDefaultTimeZone(const std::string& name) { return Environment::current().setTimeZoneName(name); }

void NSTimeZone::resetDefaultTimeZone() { Environment::current().resetTimeZone(); }

int NSTimeZone::secondsFromGMTForDate(const NSDate& date) const {
    auto zone = makeZone(name_);
    if (!zone) return 0;
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone->getOffset(date.timeIntervalSince1970() * 1000.0, false, raw, dst, status);
    if (U_FAILURE(status)) return 0;
    return (raw + dst) / 1000;
}

}  // namespace foundation
