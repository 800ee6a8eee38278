#include "platform/widgetkit/HostEnvironment.h"

#include "platform/cloudkit/CKContainer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSTimeZone.h"
#include "platform/widgetkit/SystemVersion.h"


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
    // The account answer is checked by setting it; it is the last setting, so a refused value
    // leaves everything as it was.
    auto previousAnswer = cloudkit::CKContainer::simulatedAnswer();
    if (options.iCloud && !cloudkit::CKContainer::setSimulatedAnswerFromOption(*options.iCloud)) {
        cloudkit::CKContainer::setSimulatedAnswer(previousAnswer);
        return "--icloud: unknown account status \"" + *options.iCloud + "\" (available, no-account, restricted, "
               "temporarily-unavailable, could-not-determine or no-answer)";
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
