// The sizes a widget can be shown in on the home screen: the layout's families
// (platform/ui/WidgetFamily.h, with the canvas of each), under the names the host uses. Plain
// values; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/WidgetFamily.h"

namespace widgetkit {

using ui::CGSize;
using ui::WidgetFamily;

// The family's debug description, as the framework prints it ("systemSmall", ...). The host app
// reports installed widgets with this text.
std::string debugDescription(WidgetFamily family);

// The host's short name of a family: "small", "medium", "large" (command line and JSON answers).
// The host shows no other family; those go by their debug description.
std::string shortName(WidgetFamily family);
std::optional<WidgetFamily> familyFromShortName(std::string_view name);

}  // namespace widgetkit
