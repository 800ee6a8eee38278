// Centre of the fasting ring: a title, then (while fasting or feeding) the goal description, a
// live timer towards or from `timerDate` ("00:00:00" without one), and the remaining label.
// Laid out like the big nutrient centre. A plain value.
#pragma once

#include "platform/foundation/NSDate.h"
#include "platform/ui/View.h"
#include "widgets/FastingCircleState.h"

#include <optional>
#include <string>

struct BigFastingView {
    std::string title;
    std::optional<std::string> descriptionValueText;
    std::optional<std::string> remainingText;
    std::optional<foundation::NSDate> timerDate;
    FastingCircleState fastingState = FastingCircleState::none;

    ui::View body() const;
    operator ui::View() const { return body(); }
};
