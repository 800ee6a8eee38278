#include "platform/foundation/NSTimeZone.h"

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace foundation {

namespace {

std::unique_ptr<icu::TimeZone> makeZone(const std::string& name) {
    std::unique_ptr<icu::TimeZone> tz(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name)));
    if (!tz || *tz == icu::TimeZone::getUnknown()) return nullptr;
    return tz;
}

std::string hostZoneName() {
    if (const char* env = std::getenv("TZ"); env && *env) {
        std::string name(env[0] == ':' ? env + 1 : env);
        if (makeZone(name)) return name;
    }
    std::unique_ptr<icu::TimeZone> tz(icu::TimeZone::detectHostTimeZone());
    if (!tz) return "UTC";
    icu::UnicodeString uid;
    tz->getID(uid);
    std::string out;
    uid.toUTF8String(out);
    return out.empty() || !makeZone(out) ? "UTC" : out;
}

std::mutex& zoneMutex() {
    static std::mutex m;
    return m;
}

std::optional<std::string>& overrideName() {
    static std::optional<std::string> name;
    return name;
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

NSTimeZone NSTimeZone::defaultTimeZone() {
    std::lock_guard lock(zoneMutex());
    if (!overrideName()) overrideName() = hostZoneName();
    return NSTimeZone(*overrideName());
}

bool NSTimeZone::setDefaultTimeZone(const std::string& name) {
    auto zone = makeZone(name);
    if (!zone) return false;
    std::lock_guard lock(zoneMutex());
    overrideName() = name;
    // Formatters that take ICU's default zone follow the device zone too.
    icu::TimeZone::adoptDefault(zone.release());
    return true;
}

void NSTimeZone::resetDefaultTimeZone() {
    std::lock_guard lock(zoneMutex());
    overrideName() = hostZoneName();
    if (auto zone = makeZone(*overrideName())) icu::TimeZone::adoptDefault(zone.release());
}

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
