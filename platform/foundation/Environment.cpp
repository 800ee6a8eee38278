#include "platform/foundation/Environment.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSTimeZone.h"

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <system_error>

namespace foundation {

namespace fs = std::filesystem;

namespace {

// The file the C library reads for the zone of `TZ`: the value without a leading ':' ("Universal"
// for an empty one), under TZDIR (else the system's zoneinfo folder) unless it is absolute.
fs::path zoneFileOf(const char* tz) {
    std::string name(tz[0] == ':' ? tz + 1 : tz);
    if (name.empty()) name = "Universal";
    if (name[0] == '/') return name;
    const char* dir = std::getenv("TZDIR");
    return fs::path(dir && *dir ? dir : "/usr/share/zoneinfo") / name;
}

// A `TZ` whose file is there but is not a regular file (a FIFO, a folder, a device) is ignored,
// as an unknown zone is: the C library would open and read it when the host's zone is looked up
// (ICU's detection starts there), and a FIFO would hold that read up for good. It is taken out
// of the process's environment, so that nothing in this process reads it later either.
void ignoreTZNamingNoFile() {
    const char* env = std::getenv("TZ");
    if (!env) return;
    // The real file system, whatever the environment's: it is the C library that reads the file.
    const FileStatus status = realFileSystem()->status(zoneFileOf(env));
    if (status.exists() && !status.regular()) ::unsetenv("TZ");
}

// The zone of `TZ` when it names a known zone, else the host's, else UTC.
std::string systemZoneName() {
    ignoreTZNamingNoFile();
    if (const char* env = std::getenv("TZ"); env && *env) {
        std::string name(env[0] == ':' ? env + 1 : env);
        if (NSTimeZone::timeZoneWithName(name)) return name;
    }
    std::unique_ptr<icu::TimeZone> tz(icu::TimeZone::detectHostTimeZone());
    if (!tz) return "UTC";
    icu::UnicodeString uid;
    tz->getID(uid);
    std::string out;
    uid.toUTF8String(out);
    return out.empty() || !NSTimeZone::timeZoneWithName(out) ? "UTC" : out;
}

// Formatters that take ICU's default zone follow the device zone of the current environment.
void adoptProcessZone(const std::string& name) {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name)));
    if (zone && *zone != icu::TimeZone::getUnknown()) icu::TimeZone::adoptDefault(zone.release());
}

fs::path executableDirectory(const fs::path& exe) {
    std::error_code ec;
    if (exe.empty()) return fs::current_path(ec);
    return exe.parent_path();
}

}  // namespace

Environment::Environment() = default;

Environment::Environment(const Environment& other) {
    std::lock_guard lock(other.mutex_);
    values_ = copyOf(other.values_);
}

Environment::Environment(Environment&& other) noexcept {
    std::lock_guard lock(other.mutex_);
    values_ = std::move(other.values_);
    other.values_ = Values{};
}

Environment& Environment::operator=(const Environment& other) {
    if (this != &other) {
        Environment copy(other);
        takeValues(copy.values_);
    }
    return *this;
}

Environment& Environment::operator=(Environment&& other) noexcept {
    if (this != &other) {
        Values moved;
        {
            std::lock_guard lock(other.mutex_);
            moved = std::exchange(other.values_, Values{});
        }
        takeValues(moved);
    }
    return *this;
}

void Environment::takeValues(Values& values) {
    std::lock_guard lock(mutex_);
    std::swap(values_, values);
    if (this == &current() && values_.timeZoneName != values.timeZoneName) adoptProcessZone(effectiveZoneLocked());
}

Environment::~Environment() = default;

Environment& Environment::current() {
    // Never destroyed: threads that outlive main (a completion on a thread of its own) may still
    // read it while the process exits.
    static Environment* live = new Environment;
    return *live;
}

Environment Environment::install(Environment next) {
    current().takeValues(next.values_);
    return next;
}

Environment::Values Environment::copyOf(const Values& values) {
    Values copy;
    copy.fixedNow = values.fixedNow;
    copy.timeZoneName = values.timeZoneName;
    copy.systemTimeZoneName = values.systemTimeZoneName;
    copy.mainBundle = values.mainBundle;
    copy.containerOverride = values.containerOverride;
    copy.preferredLanguages = values.preferredLanguages;
    copy.stringLookup = values.stringLookup;
    copy.localeLookup = values.localeLookup;
    copy.slots.reserve(values.slots.size());
    for (const auto& [type, slot] : values.slots) copy.slots.emplace_back(type, slot->clone());
    return copy;
}

Environment::Slot* Environment::findSlot(std::type_index type) const {
    for (const auto& [key, slot] : values_.slots) {
        if (key == type) return slot.get();
    }
    return nullptr;
}

void Environment::addSlot(std::type_index type, std::unique_ptr<Slot> slot) const {
    values_.slots.emplace_back(type, std::move(slot));
}

std::shared_ptr<Environment::Instance> Environment::findOrAddInstance(std::type_index type) {
    for (const auto& [key, entry] : values_.instances) {
        if (key == type) return entry;
    }
    return values_.instances.emplace_back(type, std::make_shared<Instance>()).second;
}

std::optional<NSDate> Environment::fixedNow() const { return get(&Values::fixedNow); }

void Environment::setFixedNow(std::optional<NSDate> date) { set(&Values::fixedNow, date); }

std::optional<std::string> Environment::timeZoneName() const { return get(&Values::timeZoneName); }

bool Environment::setTimeZoneName(const std::string& name) {
    if (!NSTimeZone::timeZoneWithName(name)) return false;
    std::lock_guard lock(mutex_);
    values_.timeZoneName = name;
    if (this == &current()) adoptProcessZone(name);
    return true;
}

void Environment::resetTimeZone() {
    std::lock_guard lock(mutex_);
    values_.timeZoneName.reset();
    values_.systemTimeZoneName.reset();  // `TZ` is read again
    if (this == &current()) adoptProcessZone(effectiveZoneLocked());
}

std::string Environment::effectiveTimeZoneName() const {
    std::lock_guard lock(mutex_);
    return effectiveZoneLocked();
}

const std::string& Environment::effectiveZoneLocked() const {
    if (values_.timeZoneName) return *values_.timeZoneName;
    if (!values_.systemTimeZoneName) values_.systemTimeZoneName = systemZoneName();
    return *values_.systemTimeZoneName;
}

std::shared_ptr<NSBundle> Environment::mainBundle() const {
    {
        std::lock_guard lock(mutex_);
        if (values_.mainBundle) return values_.mainBundle;
    }
    // Opened outside the lock: reading the Info.plist may log, and the log reads the clock.
    auto opened = std::make_shared<NSBundle>(executableDirectory(fileSystemOf(*this)->executablePath()));
    std::lock_guard lock(mutex_);
    if (!values_.mainBundle) values_.mainBundle = std::move(opened);
    return values_.mainBundle;
}

void Environment::setMainBundle(std::shared_ptr<NSBundle> bundle) { set(&Values::mainBundle, std::move(bundle)); }

std::optional<fs::path> Environment::containerOverride() const { return get(&Values::containerOverride); }

void Environment::setContainerOverride(std::optional<fs::path> dir) { set(&Values::containerOverride, std::move(dir)); }

std::optional<std::vector<std::string>> Environment::preferredLanguages() const {
    return get(&Values::preferredLanguages);
}

void Environment::setPreferredLanguages(std::optional<std::vector<std::string>> languages) {
    set(&Values::preferredLanguages, std::move(languages));
}

Environment::StringLookup Environment::stringLookup() const { return get(&Values::stringLookup); }

void Environment::setStringLookup(StringLookup lookup) { set(&Values::stringLookup, std::move(lookup)); }

Environment::LocaleLookup Environment::localeLookup() const { return get(&Values::localeLookup); }

void Environment::setLocaleLookup(LocaleLookup lookup) { set(&Values::localeLookup, std::move(lookup)); }

}  // namespace foundation
