// The platform's system colours, by the names that colour sets refer to them with, in both
// appearances. Plain functions over a fixed table; any thread.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/ui/Color.h"

namespace ui {

// A system colour of the platform by the name a colour set refers to it with
// ("systemBackgroundColor", "labelColor", "systemRedColor"; the "Color" ending may be left off):
// its light and dark values. Nothing for a name that is not in the table.
std::optional<std::pair<RGBA, RGBA>> systemColor(const std::string& reference);

}  // namespace ui
