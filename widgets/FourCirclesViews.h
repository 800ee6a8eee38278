// The four-circles widget's views: a two-by-two block of small rings (small family), a row of four
// medium rings above the block of lines (medium), and two rows of two big rings above the same
// block (large). Energy is always first; carbohydrates come next when there is no snapshot or the
// user gave them priority. The lines (water, fasting) are links to their screens; the block keeps
// its height whether it shows two lines, one or none. Plain values rebuilt for every render.
#pragma once

#include "platform/ui/View.h"
#include "widgetdata/FourCirclesWidgetData.h"

#include <optional>

struct FourCirclesSmallView {
    std::optional<FourCirclesWidgetData> data;
    double padding = 15;

    ui::View body() const;
    operator ui::View() const { return body(); }
};

struct FourCirclesMediumView {
    std::optional<FourCirclesWidgetData> data;
    double lineHeight = 16;
    double spacing = 5;

    ui::View body() const;
    operator ui::View() const { return body(); }
};

struct FourCirclesLargeView {
    std::optional<FourCirclesWidgetData> data;
    double lineHeight = 16;
    double lineSpacing = 5;

    ui::View body() const;
    operator ui::View() const { return body(); }
};

// The water line above the fasting line, each shown only when it applies, `spacing` apart.
ui::View fourCirclesLines(const std::optional<FourCirclesWidgetData>& data, double spacing, double lineHeight);
