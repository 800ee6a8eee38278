// What the small and the medium fasting views show, built from the day snapshot by
// `fastingSmallViewState` and `fastingBigViewState` (WidgetTextBuilders.h). The texts are shown
// as they are; the dates are shown as live timers. Plain values.
#pragma once

#include "platform/foundation/NSDate.h"

#include <optional>
#include <string>
#include <variant>

// The small view's four cases. Only Fasting and Feeding carry a line percentage; the view leaves
// its line at 0 for the other two.
struct FastingSmallViewState {
    // No fast known: the view shows both texts with no timer and a play icon.
    struct None {
        std::string elapsedText;
        std::string remainingText;
    };
    // Ended puts lastFastDurationText in the lower band, and the view sets the elapsed text at 12
    // instead of 16.
    struct Ended {
        std::string elapsedText;
        std::optional<foundation::NSDate> elapsedDate;
        std::string lastFastDurationText;
    };
    struct Fasting {
        std::string elapsedText;
        std::optional<foundation::NSDate> elapsedDate;
        std::string remainingFastingText;
        std::optional<foundation::NSDate> remainingDate;
        double pct = 0;
    };
    // Feeding is the one case that makes the view draw the line in the feeding state.
    struct Feeding {
        std::string elapsedText;
        std::optional<foundation::NSDate> elapsedDate;
        std::string remainingFeedingText;
        std::optional<foundation::NSDate> remainingDate;
        double pct = 0;
    };

    std::variant<None, Ended, Fasting, Feeding> value;
};

// The medium view's cases. Fasting and Feeding carry required dates, so their rows always get
// timers; Ended's elapsed date is optional and it has no remaining date.
struct FastingBigViewState {
    // None has no remaining or elapsed text, so the view leaves those rows out and draws the
    // percent text at 16.
    struct None {
        std::string noFastsTrackedText;
        std::string startTrackingFastText;
        std::string linkText;
    };
    struct Ended {
        std::string lastFastStartedText;
        std::string lastFastEndedText;
        std::string sinceLastFastText;
        std::optional<foundation::NSDate> sinceLastFastDate;
        std::string lastFastDurationText;
        std::string linkText;
    };
    struct Fasting {
        std::string titleFastingText;
        std::string remainingFastingText;
        foundation::NSDate remainingFastingDate;
        double pct = 0;
        std::string elapsedFastingText;
        foundation::NSDate elapsedFastingDate;
        std::string percentFastText;
        std::string linkText;
    };
    struct Feeding {
        std::string titleFeedingText;
        std::string remainingFeedingText;
        foundation::NSDate remainingFeedingDate;
        double pct = 0;
        std::string elapsedFeedingText;
        foundation::NSDate elapsedFeedingDate;
        std::string percentFeedingText;
        std::string linkText;
    };

    std::variant<None, Ended, Fasting, Feeding> value;
};
