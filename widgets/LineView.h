// The horizontal progress bar of the widgets: a thick line with round ends, filled from the left
// to `pct` of its width (not limited: above 1 it runs past the right end), with one line of text
// centred on it: `highlightedValueText` in bold, or a live timer of `valueTimerDate` when there
// is one, followed by `describeText`. The view is `lineWidth` high and the bar with its round
// caps spans exactly the width it is offered. A plain value.
#pragma once

#include "platform/foundation/NSDate.h"
#include "platform/ui/Color.h"
#include "platform/ui/View.h"

#include <optional>
#include <string>

struct LineView {
    ui::CGFloat pct = 0;
    std::string highlightedValueText;
    std::optional<foundation::NSDate> valueTimerDate;
    std::string describeText;
    ui::CGFloat lineWidth = 0;
    ui::Color progressColor = ui::Color::clear;
    ui::Color backgroundColor = ui::Color::clear;

    ui::View body() const;
    operator ui::View() const { return body(); }
};
