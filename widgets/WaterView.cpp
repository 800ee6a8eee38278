/*
 * Draws the water pieces. `WaterLine` wraps a `LineView` in a link. `WaterCircle` draws a
 * single-segment ring with a plus icon in its lower trailing corner. `WaterView` derives its
 * texts, unit, last portion and links in the constructor; `body` then lays out a header, the
 * progress line and a row of add icons. The small family shows only the last-added portion and
 * sends the whole widget to that portion's add link. The medium family links all three portions.
 */
#include "widgets/WaterView.h"

#include "widgetdata/LocalizationManager.h"
#include "widgets/AssetSymbols.h"
#include "widgets/DeepLink.h"
#include "widgets/JuskCircle.h"
#include "widgets/LineView.h"
#include "widgets/WidgetFonts.h"
#include "widgets/WidgetTextBuilders.h"

#include <algorithm>

using namespace ui;

namespace {

// A fixed size keeps each icon at its natural size rather than stretching it to the row.
View fixedImage(const std::string& name) { return Image(name).fixedSize(true, true); }

}  // namespace

View WaterLine::body() const {
    return Link(waterUrl, LineView{pct, valueText, std::nullopt, describeText, lineWidth, waterProgressColor,
                                   waterEmptyColor});
}

View WaterCircle::body() const {
    Circle circle;
    // A single segment runs from 0 to `progressPct`; anything past the goal shows only through
    // `overloadPct`.
    circle.segments = {CircleSegment{0, 0, progressPct}};
    circle.overloadPct = overloadPct;
    circle.backCircleColor = backCircleColor;
    circle.segmentCircleColor = segmentCircleColor;
    circle.segmentOffset = Angle::degrees(1);
    circle.overloadCircleColor = Color::red;
    circle.backSegmentColor = Color::clear;
    JuskCircle ring{circle, CircleSize::big(title, currentValue, leftValue, eatenText, leftText, percents, percentsText)};
    View plus = Image("ios14_widget_plus_small")
                    .renderingMode(Image::TemplateRenderingMode::template_)
                    .foregroundColor(ColorResource::main().color())
                    .fixedSize(true, true);
    // Padding of -5 on the bottom and trailing edges moves the plus outward past the corner.
    View corner = HStack({Spacer(), VStack({Spacer(), plus})}).padding(Edge::bottom | Edge::trailing, -5);
    // A tap anywhere on the ring opens `waterUrl`.
    return ZStack(Alignment::center, {ring, corner}).widgetURL(waterUrl);
}

WaterView::WaterView(std::optional<FourCirclesWidgetData> snapshot)
    : data(std::move(snapshot)),
      lineWidth(20),
      leftDescriptionText(localizedString("water.widgets14.label.left")),
      overDescriptionText(localizedString("over")),
      waterUrl(deepLink("widget/water")),
      smallWaterURL(deepLink("widget/water/add/0")),
      mediumWaterURL(deepLink("widget/water/add/1")),
      bigWaterURL(deepLink("widget/water/add/2")),
      smallCupIconId("ios14_widget_water_cup_small"),
      mediumCupIconId("ios14_widget_water_cup_medium"),
      bigCupIconId("ios14_widget_water_cup_large"),
      mediumBottleIconId("ios14_widget_water_bottle"),
      bigBottleIconId("ios14_widget_water_bottle_large") {
    // `water` is null without a snapshot or without water data, and `isOverGoal` then stays false.
    const WaterData* water = data && data->waterData ? &*data->waterData : nullptr;
    // A negative left amount means past the goal, which swaps the header caption to "over".
    isOverGoal = water && water->left < 0;
    consumedText = waterConsumedTitle(data);
    pct = waterFillFraction(data);
    // Without a snapshot, `unit` and the last portion keep their defaults, ml and small.
    if (data) {
        switch (data->settings.waterUnit) {
        case WaterUnit::flOz: unit = WaterWidgetUnit::oz; break;
        case WaterUnit::cup: unit = WaterWidgetUnit::cup; break;
        // Any water unit other than fl oz or cup shows as ml.
        default: unit = WaterWidgetUnit::ml; break;
        }
        lastAddedWaterPortion = data->settings.lastWaterServing;
    }
}

std::string WaterView::lastPortionIconId() const {
    switch (lastAddedWaterPortion) {
    case WaterPortion::small: return smallCupIconId;
    // Medium and large portions use cup images only for the cup unit, and bottle images otherwise.
    // Small is always a cup.
    case WaterPortion::medium: return unit == WaterWidgetUnit::cup ? mediumCupIconId : mediumBottleIconId;
    case WaterPortion::large: return unit == WaterWidgetUnit::cup ? bigCupIconId : bigBottleIconId;
    }
    // Reached only for a portion outside the switch.
    return smallCupIconId;
}

std::string WaterView::lastPortionURL() const {
    switch (lastAddedWaterPortion) {
    case WaterPortion::small: return smallWaterURL;
    case WaterPortion::medium: return mediumWaterURL;
    case WaterPortion::large: return bigWaterURL;
    }
    return smallWaterURL;
}

View WaterView::body() const {
    WaterView v = *this;
    return EnvironmentReader([v](const EnvironmentValues& env) -> View {
        // `small` chooses both the form of the amount texts and the layout of the bottom row.
        bool small = env.widgetFamily == WidgetFamily::systemSmall;
        return GeometryReader([v, small](const GeometryProxy& proxy) -> View {
            CGFloat W = proxy.size.width, H = proxy.size.height;
            Color text = ColorResource::text().color();
            Text first = Text(waterLeftValueText(v.data, small)).font(WidgetFonts::bold(16)) +
                         Text(" " + (v.isOverGoal ? v.overDescriptionText : v.leftDescriptionText))
                             .font(WidgetFonts::regular(16));
            // The header takes half the height less the line width. For example, H 155 with line
            // width 20 gives 57.5.
            View header =
                // An amount too long for the header's lines is drawn smaller rather than cut.
                VStack(HorizontalAlignment::leading, 0,
                       {first.foregroundColor(text).minimumScaleFactor(0.75),
                        Text(waterConsumedValueText(v.data, small) + " " + v.consumedText)
                            .font(WidgetFonts::regular(12))
                            .foregroundColor(text),
                        Spacer(5)})
                    .frame(W, H / 2 - v.lineWidth, Alignment::leading);
            // In this aggregate the empty colour comes before the progress colour, and both texts
            // are blank.
            View line = WaterLine{v.pct, "", "", v.lineWidth, ColorResource::waterEmptyLine().color(),
                                  ColorResource::water().color(), v.waterUrl};
            View row;
            if (small) {
                // Small family: one icon, and a tap anywhere on the widget uses the last portion's
                // add link.
                row = HStack(VerticalAlignment::bottom, {fixedImage(v.lastPortionIconId())})
                          .widgetURL(v.lastPortionURL());
            } else {
                bool cup = v.unit == WaterWidgetUnit::cup;
                // Medium family: each icon has its own link, and taps elsewhere fall to
                // `waterUrl`.
                row = HStack(VerticalAlignment::bottom,
                             {Spacer(), Link(v.smallWaterURL, fixedImage(v.smallCupIconId)), Spacer(),
                              Link(v.mediumWaterURL, fixedImage(cup ? v.mediumCupIconId : v.mediumBottleIconId)),
                              Spacer(), Link(v.bigWaterURL, fixedImage(cup ? v.bigCupIconId : v.bigBottleIconId)),
                              Spacer()})
                          .widgetURL(v.waterUrl);
            }
            // The row takes half the height less half the line width. For example, H 155 with
            // width 20 gives 67.5.
            row = row.frame(W, H / 2 - v.lineWidth / 2, Alignment::center);
            return VStack(HorizontalAlignment::center, {header, line, row});
        });
    });
}
