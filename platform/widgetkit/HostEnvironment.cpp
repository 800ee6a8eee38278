#include "platform/widgetkit/HostEnvironment.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSTimeZone.h"
#include "platform/widgetkit/SystemVersion.h"

#include <set>

namespace widgetkit {

std::optional<std::string> applyDeviceOptions(const DeviceOptions& options) {
    // Check everything first so that a bad request changes nothing.
    std::optional<foundation::NSDate> now;
    if (options.now) {
        now = foundation::NSDate::fromISO8601(*options.now);
        if (!now) return "--now: not an ISO 8601 date: \"" + *options.now + "\"";
    }
    if (options.timeZone && !foundation::NSTimeZone::timeZoneWithName(*options.timeZone)) {
        return "--tz: unknown time zone \"" + *options.timeZone + "\"";
    }
    std::optional<OperatingSystemVersion> version;
    if (options.osVersion) {
        version = parseOperatingSystemVersion(*options.osVersion);
        if (!version) return "--os: not a system version: \"" + *options.osVersion + "\"";
    }
    if (options.language && options.language->empty()) return "--lang: empty language code";
    if (options.container && options.container->empty()) return "--container: empty directory name";
    static const std::set<std::string> kAccountStatuses = {"available", "no-account", "restricted",
                                                           "temporarily-unavailable", "could-not-determine",
                                                           "no-answer"};
    if (options.iCloud && !kAccountStatuses.count(*options.iCloud)) {
        return "--icloud: unknown account status \"" + *options.iCloud + "\"";
    }

    if (now) foundation::Clock::setNow(now);
    if (options.timeZone) foundation::NSTimeZone::setDefaultTimeZone(*options.timeZone);
    if (version) setOperatingSystemVersion(*version);
    if (options.language) foundation::NSLocale::setPreferredLanguages(std::vector<std::string>{*options.language});
    if (options.container) foundation::NSFileManager::defaultManager().setContainerOverride(*options.container);
    return std::nullopt;
}

std::string appGroupContainerPath() {
    auto group = foundation::NSBundle::mainBundle()->objectForInfoDictionaryKey("AppGroupIdentifier");
    if (!group || !group->isString()) return {};
    auto dir = foundation::NSFileManager::defaultManager().containerURLForSecurityApplicationGroupIdentifier(
        group->asString());
    return dir ? dir->string() : std::string();
}

}  // namespace widgetkit
