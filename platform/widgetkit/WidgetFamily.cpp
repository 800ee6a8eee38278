#include "platform/widgetkit/WidgetFamily.h"

namespace widgetkit {

std::string debugDescription(WidgetFamily family) {
    switch (family) {
    case WidgetFamily::systemSmall: return "systemSmall";
    case WidgetFamily::systemMedium: return "systemMedium";
    case WidgetFamily::systemLarge: return "systemLarge";
    }
    return "unknown";
}

std::string shortName(WidgetFamily family) {
    switch (family) {
    case WidgetFamily::systemSmall: return "small";
    case WidgetFamily::systemMedium: return "medium";
    case WidgetFamily::systemLarge: return "large";
    }
    return "unknown";
}

std::optional<WidgetFamily> familyFromShortName(std::string_view name) {
    if (name == "small") return WidgetFamily::systemSmall;
    if (name == "medium") return WidgetFamily::systemMedium;
    if (name == "large") return WidgetFamily::systemLarge;
    return std::nullopt;
}

CGSize displaySize(WidgetFamily family) {
    switch (family) {
    case WidgetFamily::systemSmall: return {170, 170};
    case WidgetFamily::systemMedium: return {364, 170};
    case WidgetFamily::systemLarge: return {364, 382};
    }
    return {};
}

}  // namespace widgetkit
