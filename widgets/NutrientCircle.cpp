/*
 * Turns one nutrient's record from the optional day snapshot into a ring. `circleSegments` cuts
 * the per-meal shares into consecutive arcs, the two text helpers format amounts, and
 * `nutrientCircle` sets the colours and picks the centre texts for the requested size. Without a
 * snapshot the ring keeps a default `Circle` with empty texts.
 */
#include "widgets/NutrientCircle.h"

#include "platform/foundation/NSString.h"
#include "widgetdata/LocalizationManager.h"
#include "widgetdata/Nutrients.h"
#include "widgets/AssetSymbols.h"
#include "widgets/WidgetTextBuilders.h"

#include <cmath>

std::vector<CircleSegment> circleSegments(const NutrientData& data) {
    std::vector<CircleSegment> segments;
    double total = 0;
    // Shares build up a running total, so each segment starts where the last one ended. For
    // example, shares 0.3, 0, 0.2 give {0, 0, 0.3} and {1, 0.3, 0.5}: the zero share is skipped
    // and each id is the count of segments so far.
    for (double share : data.mealsPercents) {
        double next = total + share;
        if (next != total) {
            segments.push_back(CircleSegment{static_cast<int>(segments.size()), total, next});
        }
        total = next;
    }
    return segments;
}

std::string nutrientValueText(NutrientType type, double amount) {
    // `fabs` drops the sign, so a negative amount prints as its size. For example, -12.4 prints as
    // "12".
    std::string text = foundation::stringWithFormat("%.0f", std::fabs(amount));
    if (!nutrientRow(type).isEnergy) text += localizedString("g");
    return text;
}

std::string nutrientValueWithUnitText(const WidgetSettings& settings, NutrientType type, double amount) {
    const char* unitKey = "g";
    // Only energy follows the settings' unit. Any energy unit other than kJ or cal falls to kcal.
    if (nutrientRow(type).isEnergy) {
        switch (settings.energyUnit) {
        case EnergyUnit::kJ: unitKey = "kJ"; break;
        case EnergyUnit::cal: unitKey = "cal"; break;
        default: unitKey = "kcal"; break;
        }
    }
    // For example, energy 1850.6 in kcal gives "1851", a blank, then the localized kcal text.
    return foundation::stringWithFormat("%.0f %@", std::fabs(amount), localizedString(unitKey));
}

JuskCircle nutrientCircle(const std::optional<FourCirclesWidgetData>& data, NutrientType nutrient,
                          NutrientRingSize size) {
    const NutrientRow& row = nutrientRow(nutrient);
    // `row.record` selects this nutrient's member of the snapshot. `r` stays null without a
    // snapshot, and every later branch checks it.
    const NutrientData* r = data ? &((*data).*row.record) : nullptr;
    Circle circle;
    if (r) {
        // With the meal breakdown off, the ring is a single segment from 0 to the whole value.
        circle.segments = data->settings.isMealBreakdownOn ? circleSegments(*r)
                                                           : std::vector<CircleSegment>{{0, 0, r->value}};
        // Only the part above 1 is drawn as red overload. For example, value 1.25 gives 0.25, and
        // value 0.8 gives 0.
        circle.overloadPct = r->value - 1 > 0 ? r->value - 1 : 0;
    }
    ui::Color colour = ColorResource{std::string(row.colour)}.color();
    circle.backCircleColor = colour.opacity(0.2);
    circle.segmentCircleColor = colour;
    circle.overloadCircleColor = ui::Color::red;
    circle.backSegmentColor = ui::Color::clear;
    circle.segmentOffset = ui::Angle::degrees(1);

    // The title key depends on the settings, so it is read only when a snapshot exists.
    std::string title = r ? localizedString(std::string(row.titleKey(data->settings))) : std::string();
    switch (size) {
    case NutrientRingSize::small:
        // The small ring shows the left amount over the eaten amount, with the unit glued on and
        // no blank.
        return {circle, r ? CircleSize::small(nutrientValueText(nutrient, r->leftValue),
                                              nutrientValueText(nutrient, r->eatenValue))
                          : CircleSize::small("", "")};
    case NutrientRingSize::medium:
        return {circle, r ? CircleSize::medium(title, nutrientValueText(nutrient, r->leftValue),
                                               nutrientValueText(nutrient, r->eatenValue))
                          : CircleSize::medium("", "", "")};
    case NutrientRingSize::big:
        if (!r) {
            // Without data, the big ring keeps its eaten and left captions; only the title,
            // amounts and percent are empty.
            return {circle, CircleSize::big("", "", "", localizedString("eatenLowercased"), localizedString("left"), 0, "")};
        }
        // A ring shows the nutrient's share of the day's energy only where the nutrient has one.
        const bool share = row.shareOfEnergy != nullptr;
        // Once the value passes 1, the caption reads "over" instead of "left". For nutrients
        // without a share of energy, the percent is 0 and the suffix is empty. A missing
        // `percentValue` also counts as 0.
        return {circle, CircleSize::big(title, nutrientValueWithUnitText(data->settings, nutrient, r->eatenValue),
                                        nutrientValueWithUnitText(data->settings, nutrient, r->leftValue),
                                        localizedString("eatenLowercased"), localizedString(r->value > 1 ? "over" : "left"),
                                        share ? r->percentValue.value_or(0) : 0,
                                        share ? percentOfEnergySuffix(data, nutrient) : std::string())};
    }
    // Reached only for a size outside the three cases.
    return {circle, CircleSize::small("", "")};
}
