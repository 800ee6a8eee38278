// The present moment of the process. Normally the system clock; the `--now` option (and tests) fix
// it in the environment (Environment.h), which `setNow` changes. Any thread.
#pragma once

#include "platform/foundation/NSDate.h"

#include <optional>

namespace foundation {

class Clock {
public:
    // A fixed present (or nothing to follow the system clock again).
    static void setNow(std::optional<NSDate> date);
    static std::optional<NSDate> overriddenNow();
    // The system clock, ignoring any override.
    static NSDate systemNow();
};

}  // namespace foundation
