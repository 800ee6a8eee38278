/*
 * Converts widget families to and from the names the host prints: the full debug description and
 * the short gallery name.
 */
#include "platform/widgetkit/WidgetFamily.h"

namespace widgetkit {

std::string debugDescription(WidgetFamily family) {
    switch (family) {
    case WidgetFamily::systemSmall: return "systemSmall";
    case WidgetFamily::systemMedium: return "systemMedium";
    case WidgetFamily::systemLarge: return "systemLarge";
    case WidgetFamily::systemExtraLarge: return "systemExtraLarge";
    case WidgetFamily::accessoryCircular: return "accessoryCircular";
    case WidgetFamily::accessoryRectangular: return "accessoryRectangular";
    case WidgetFamily::accessoryInline: return "accessoryInline";
    }
    // Reached only for a value outside the enumerators, since every case above returns.
    return "unknown";
}

std::string shortName(WidgetFamily family) {
    switch (family) {
    case WidgetFamily::systemSmall: return "small";
    case WidgetFamily::systemMedium: return "medium";
    case WidgetFamily::systemLarge: return "large";
    // These four share their debug description, so shortName(systemExtraLarge) is
    // "systemExtraLarge".
    case WidgetFamily::systemExtraLarge:
    case WidgetFamily::accessoryCircular:
    case WidgetFamily::accessoryRectangular:
    case WidgetFamily::accessoryInline: return debugDescription(family);
    }
    return "unknown";
}

std::optional<WidgetFamily> familyFromShortName(std::string_view name) {
    // Only the three short names parse; a debug description such as "systemExtraLarge" gives
    // nullopt, so those families do not round-trip.
    if (name == "small") return WidgetFamily::systemSmall;
    if (name == "medium") return WidgetFamily::systemMedium;
    if (name == "large") return WidgetFamily::systemLarge;
    return std::nullopt;
}

}  // namespace widgetkit
