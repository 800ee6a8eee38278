// The sizes a widget can be shown in on the home screen. Plain values; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace widgetkit {

enum class WidgetFamily { systemSmall, systemMedium, systemLarge };

// The family's debug description, as the framework prints it ("systemSmall", ...). The host app
// reports installed widgets with this text.
std::string debugDescription(WidgetFamily family);

// The host's short name of a family: "small", "medium", "large" (command line and JSON answers).
std::string shortName(WidgetFamily family);
std::optional<WidgetFamily> familyFromShortName(std::string_view name);

// The canvas the host gives a family, in points.
struct CGSize {
    double width = 0;
    double height = 0;
};
CGSize displaySize(WidgetFamily family);

}  // namespace widgetkit
