#include "platform/widgetkit/SystemVersion.h"

#include <charconv>

namespace widgetkit {

namespace {
OperatingSystemVersion gVersion;

std::optional<int> parseNumber(std::string_view text) {
    if (text.empty() || text.size() > 2) return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}
}  // namespace

OperatingSystemVersion operatingSystemVersion() { return gVersion; }
void setOperatingSystemVersion(OperatingSystemVersion version) { gVersion = version; }

bool isOperatingSystemAtLeast(int majorVersion, int minorVersion) {
    if (gVersion.majorVersion != majorVersion) return gVersion.majorVersion > majorVersion;
    return gVersion.minorVersion >= minorVersion;
}

std::optional<OperatingSystemVersion> parseOperatingSystemVersion(std::string_view text) {
    auto dot = text.find('.');
    auto major = parseNumber(text.substr(0, dot));
    if (!major || *major < 1) return std::nullopt;
    OperatingSystemVersion v{*major, 0};
    if (dot != std::string_view::npos) {
        auto minor = parseNumber(text.substr(dot + 1));
        if (!minor) return std::nullopt;
        v.minorVersion = *minor;
    }
    return v;
}

}  // namespace widgetkit
