// The device the widget host stands in for: the app group's container, the present moment, the
// preferred language, the time zone, the system version and the iCloud account status. The host
// sets them once at start-up, process-wide, before the program's code runs; read-only afterwards.
#pragma once

#include <optional>
#include <string>

namespace widgetkit {

struct DeviceOptions {
    std::optional<std::string> container;   // --container DIR
    std::optional<std::string> now;         // --now ISO8601
    std::optional<std::string> language;    // --lang CODE
    std::optional<std::string> timeZone;    // --tz ZONE
    std::optional<std::string> osVersion;   // --os VERSION
    std::optional<std::string> iCloud;      // --icloud STATUS
};

// Applies the options through the foundation and cloudkit settings. On a malformed value nothing
// is changed and the answer is a one-line message naming the option.
std::optional<std::string> applyDeviceOptions(const DeviceOptions& options);

// The app group's container directory of the main bundle's "AppGroupIdentifier" (with the
// `--container` override); empty when the bundle names no group.
std::string appGroupContainerPath();

}  // namespace widgetkit
