// The system version the extension runs on, for availability checks ("on 17 and later ...").
// The host sets it once at start-up (`--os`), before any widget body is evaluated; read-only after.
// It is the environment's HostSettings::operatingSystemVersion (HostEnvironment.h).
#pragma once

#include <optional>
#include <string_view>

namespace widgetkit {

struct OperatingSystemVersion {
    int majorVersion = 17;
    int minorVersion = 0;
    int patchVersion = 0;
};

OperatingSystemVersion operatingSystemVersion();
void setOperatingSystemVersion(OperatingSystemVersion version);
bool isOperatingSystemAtLeast(int majorVersion, int minorVersion = 0);

// "17", "16.4", "17.1.2": a major version from 1 to 99, then optionally a minor version and after
// it a patch version, each of one or two digits.
std::optional<OperatingSystemVersion> parseOperatingSystemVersion(std::string_view text);

}  // namespace widgetkit
