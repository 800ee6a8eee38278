// The device the widget host stands in for: the app group's container, the present moment, the
// preferred language, the time zone, the system version and the iCloud account status. The host
// builds the process's environment from them once at start-up, before the program's code runs;
// read-only afterwards.
#pragma once

#include "platform/widgetkit/SystemVersion.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace foundation {
class Environment;
}

namespace widgetkit {

// The option identifiers offered for an intent widget's configuration, by kind (the gallery draws
// each of them).
using IntentOptionsSource = std::function<std::vector<std::string>(const std::string& kind)>;

// This layer's settings in the process's environment (foundation::Environment::setting).
struct HostSettings {
    OperatingSystemVersion operatingSystemVersion;  // --os
    IntentOptionsSource intentOptionsSource;        // set by the program's main
    // WidgetCenter's state file, when not the one beside the app group's container.
    std::optional<std::string> widgetStateFile;
};

struct DeviceOptions {
    std::optional<std::string> container;   // --container DIR
    std::optional<std::string> now;         // --now ISO8601
    std::optional<std::string> language;    // --lang CODE
    std::optional<std::string> timeZone;    // --tz ZONE
    std::optional<std::string> osVersion;   // --os VERSION
    std::optional<std::string> iCloud;      // --icloud STATUS
};

// Sets the options in `environment` (the foundation values and the cloudkit and widgetkit
// settings). On a malformed value `environment` is left as it was and the answer is a one-line
// message naming the option.
std::optional<std::string> applyDeviceOptions(const DeviceOptions& options, foundation::Environment& environment);
// The same for the process: a copy of the current environment with the options applied becomes
// the current one in one step, or, on a malformed value, nothing changes.
std::optional<std::string> applyDeviceOptions(const DeviceOptions& options);

// The option identifiers offered for an intent widget's configuration: set by the program's main
// (the configuration intents' choices), read by the gallery.
void setIntentOptionsSource(IntentOptionsSource source);
IntentOptionsSource intentOptionsSource();

// The app group's container directory of the main bundle's "AppGroupIdentifier" (with the
// `--container` override); empty when the bundle names no group.
std::string appGroupContainerPath();

}  // namespace widgetkit
