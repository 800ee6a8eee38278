// The dates of a container description: ISO 8601 with an offset, or a moment relative to the
// present ("now", "now-3h", "now+2d") or to a calendar day of the device ("today", "today-1",
// "today+2 08:30", "today 21:15:30"). Day forms are taken in the device time zone; a plain value.
#pragma once

#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDate.h"

#include <optional>
#include <string_view>

namespace hostapp {

// The date that `text` names, relative to `now` in `calendar`; nothing when it is not a date form.
std::optional<foundation::NSDate> parseDateExpression(std::string_view text, const foundation::NSDate& now,
                                                      const foundation::NSCalendar& calendar);

}  // namespace hostapp
