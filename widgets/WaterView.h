// The water widget's view (small and medium families) and the two water pieces other views
// reuse: `WaterLine`, a progress line that is a link, and `WaterCircle`, the water ring of the
// one-circle widget. A tap never logs anything here: each tappable place carries a deep link and
// the host app adds the water. Plain values rebuilt for every entry.
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/View.h"
#include "widgetdata/FourCirclesWidgetData.h"

#include <cstdint>
#include <optional>
#include <string>

enum class WaterWidgetUnit { ml, oz, cup };

struct WaterLine {
    double pct = 0;
    std::string valueText;
    std::string describeText;
    double lineWidth = 0;
    ui::Color waterEmptyColor = ui::Color::clear;
    ui::Color waterProgressColor = ui::Color::clear;
    std::string waterUrl;

    ui::View body() const;
    operator ui::View() const { return body(); }
};

struct WaterCircle {
    double progressPct = 0;
    std::string currentValue;
    std::string leftValue;
    std::string leftText;
    int64_t percents = 0;
    double overloadPct = 0;
    std::string title;
    std::string percentsText;
    std::string eatenText;
    ui::Color backCircleColor = ui::Color::clear;
    ui::Color segmentCircleColor = ui::Color::clear;
    std::string waterUrl;

    ui::View body() const;
    operator ui::View() const { return body(); }
};

struct WaterView {
    bool isOverGoal = false;
    std::string consumedText;
    double pct = 0;
    WaterWidgetUnit unit = WaterWidgetUnit::ml;
    WaterPortion lastAddedWaterPortion = WaterPortion::small;
    std::optional<FourCirclesWidgetData> data;
    double lineWidth = 20;
    std::string leftDescriptionText;
    std::string overDescriptionText;
    std::string waterUrl;
    std::string smallWaterURL;
    std::string mediumWaterURL;
    std::string bigWaterURL;
    std::string smallCupIconId;
    std::string mediumCupIconId;
    std::string bigCupIconId;
    std::string mediumBottleIconId;
    std::string bigBottleIconId;

    explicit WaterView(std::optional<FourCirclesWidgetData> data);

    // The image name of the portion added last.
    std::string lastPortionIconId() const;
    // The add link of the portion added last.
    std::string lastPortionURL() const;

    // The widget family comes from the environment.
    ui::View body() const;
    operator ui::View() const { return body(); }
};
