/*
 * Turns the host's device options into the process's environment, and reads host-level settings
 * back from it. The two-argument applyDeviceOptions checks every option before it writes any, so a
 * rejected request leaves the environment untouched. The one-argument form applies the options to
 * a copy of the current environment and installs that copy only when all of them pass. The intent
 * options source and the container path are read from whatever environment is current when they
 * are called.
 */
#include "platform/widgetkit/HostEnvironment.h"

#include "platform/cloudkit/CKContainer.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSTimeZone.h"
#include "platform/widgetkit/SystemVersion.h"

namespace widgetkit {

std::optional<std::string> applyDeviceOptions(const DeviceOptions& options, foundation::Environment& environment) {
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
    // An empty --lang or --container is refused here, while an absent one leaves its setting
    // alone.
    if (options.language && options.language->empty()) return "--lang: empty language code";
    if (options.container && options.container->empty()) return "--container: empty directory name";
    std::optional<cloudkit::CKContainer::SimulatedAnswer> answer;
    if (options.iCloud) {
        answer = cloudkit::CKContainer::simulatedAnswerForOption(*options.iCloud);
        if (!answer) {
            return "--icloud: unknown account status \"" + *options.iCloud + "\" (available, no-account, restricted, "
                   "temporarily-unavailable, could-not-determine or no-answer)";
        }
    }

    // Nothing below can fail, so every write happens only after all the checks above have passed.
    if (now) environment.setFixedNow(now);
    if (options.timeZone) environment.setTimeZoneName(*options.timeZone);
    if (version) {
        environment.updateSetting<HostSettings>([&](HostSettings& settings) { settings.operatingSystemVersion = *version; });
    }
    // The single language replaces the whole preferred-language list.
    if (options.language) environment.setPreferredLanguages(std::vector<std::string>{*options.language});
    if (options.container) environment.setContainerOverride(std::filesystem::path(*options.container));
    if (answer) environment.setSetting(cloudkit::AccountSettings{*answer});
    return std::nullopt;
}

std::optional<std::string> applyDeviceOptions(const DeviceOptions& options) {
    // Works on a copy, so a failed check never reaches the installed environment; install then
    // swaps in the result in one step.
    foundation::Environment environment = foundation::Environment::current();
    if (auto error = applyDeviceOptions(options, environment)) return error;
    foundation::Environment::install(std::move(environment));
    return std::nullopt;
}

void setIntentOptionsSource(IntentOptionsSource source) {
    // Only the intentOptionsSource field changes; the system version and the state file path kept
    // in the same HostSettings are untouched.
    foundation::Environment::current().updateSetting<HostSettings>(
        [&](HostSettings& settings) { settings.intentOptionsSource = std::move(source); });
}

IntentOptionsSource intentOptionsSource() {
    return foundation::Environment::current().readSetting<HostSettings>(
        [](const HostSettings& settings) { return settings.intentOptionsSource; });
}

// Gives an empty string when the main bundle names no group or the file manager finds no directory
// for it; WidgetCenter then keeps its state file in the working directory.
std::string appGroupContainerPath() {
    auto group = foundation::NSBundle::mainBundle()->infoString("AppGroupIdentifier");
    if (!group) return {};
    auto dir = foundation::NSFileManager::defaultManager().containerURLForSecurityApplicationGroupIdentifier(*group);
    return dir ? dir->string() : std::string();
}

}  // namespace widgetkit
