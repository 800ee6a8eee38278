// The fasting ring of the one-circle widget and the fasting progress line of the four-circles
// and fasting widgets. Both show a fast in the "Fasting" colour, a feeding window in "Main";
// with no fast to show (`none`) the ring keeps the fasting look and the line draws nothing but
// stays a link. Plain values, filled by their creators from the text builders.
#pragma once

#include "platform/foundation/NSDate.h"
#include "platform/ui/Color.h"
#include "platform/ui/View.h"
#include "widgets/FastingCircleState.h"

#include <optional>
#include <string>

struct FastingCircle {
    double progressPct = 0;
    std::string descriptionText;
    std::string remainingText;
    std::optional<foundation::NSDate> timerDate;
    FastingCircleState state = FastingCircleState::none;
    double overloadPct = 0;
    std::string fastingTitle;
    std::string feedingTitle;
    ui::Color backFastingColor = ui::Color::clear;
    ui::Color backFeedingColor = ui::Color::clear;
    ui::Color segmentFastingColor = ui::Color::clear;
    ui::Color segmentFeedingColor = ui::Color::clear;
    std::string fastingOpenUrl;
    std::string closeIcon;
    std::string playIcon;

    // A ring with the constant titles, colours, link and icons of every fasting ring.
    FastingCircle(double progressPct, std::string descriptionText, std::string remainingText,
                  std::optional<foundation::NSDate> timerDate, FastingCircleState state);

    ui::View body() const;
    operator ui::View() const { return body(); }
};

struct FastingLine {
    double pct = 0;
    FastingCircleState state = FastingCircleState::none;
    std::optional<foundation::NSDate> valueTimerDate;
    std::string describeText;
    std::string fastingURL;
    ui::Color fastingColor = ui::Color::clear;
    double lineWidth = 0;
    ui::Color feedingColor = ui::Color::clear;
    ui::Color backgroundFastingColor = ui::Color::clear;
    ui::Color backgroundFeedingColor = ui::Color::clear;

    // A line with the constant feeding colours ("Main", and "Main" and "Fasting" at 0.2 behind).
    FastingLine(double pct, FastingCircleState state, std::optional<foundation::NSDate> valueTimerDate,
                std::string describeText, std::string fastingURL, ui::Color fastingColor, double lineWidth);

    ui::View body() const;
    operator ui::View() const { return body(); }
};
