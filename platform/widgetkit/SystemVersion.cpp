/*
 * Keeps the system version in the environment's HostSettings and parses --os strings into it.
 * isOperatingSystemAtLeast compares the major number first and the minor only on a tie, and
 * ignores the patch. Parsing splits the text on dots into at most three numbers.
 */
#include "platform/widgetkit/SystemVersion.h"

#include "platform/foundation/Environment.h"
#include "platform/widgetkit/HostEnvironment.h"

#include <charconv>

namespace widgetkit {

namespace {
// At most two digits, so values stay in 0..99 and from_chars cannot overflow; "", "+1" and " 1"
// are refused.
std::optional<int> parseNumber(std::string_view text) {
    // Digits only: no sign, no blank.
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}
}  // namespace

OperatingSystemVersion operatingSystemVersion() {
    return foundation::Environment::current().readSetting<HostSettings>(
        [](const HostSettings& settings) { return settings.operatingSystemVersion; });
}

void setOperatingSystemVersion(OperatingSystemVersion version) {
    foundation::Environment::current().updateSetting<HostSettings>(
        [&](HostSettings& settings) { settings.operatingSystemVersion = version; });
}

bool isOperatingSystemAtLeast(int majorVersion, int minorVersion) {
    const OperatingSystemVersion version = operatingSystemVersion();
    // For example, on 17.0 a check for 16.4 is true because 17 > 16, and a check for 17.1 is false
    // because 0 < 1.
    if (version.majorVersion != majorVersion) return version.majorVersion > majorVersion;
    return version.minorVersion >= minorVersion;
}

std::optional<OperatingSystemVersion> parseOperatingSystemVersion(std::string_view text) {
    // MAJOR, MAJOR.MINOR or MAJOR.MINOR.PATCH, as the system reports its version ("17.1.2").
    int parts[3] = {0, 0, 0};
    size_t count = 0;
    while (true) {
        if (count == 3) return std::nullopt;
        auto dot = text.find('.');
        auto number = parseNumber(text.substr(0, dot));
        if (!number) return std::nullopt;
        parts[count++] = *number;
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    // A major version of 0 is refused, and parts left out stay 0, so "16" means 16.0.0.
    if (parts[0] < 1) return std::nullopt;
    return OperatingSystemVersion{parts[0], parts[1], parts[2]};
}

}  // namespace widgetkit
