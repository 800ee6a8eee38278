#include "widgets/NutrientCircle.h"

#include "platform/foundation/NSString.h"
#include "widgetdata/LocalizationManager.h"
#include "widgets/AssetSymbols.h"
#include "widgets/WidgetTextBuilders.h"

#include <cmath>

namespace {

const NutrientData& recordOf(const FourCirclesWidgetData& data, NutrientType nutrient) {
    switch (nutrient) {
    case NutrientType::calories: return data.caloriesData;
    case NutrientType::carbs: return data.carbsData;
    case NutrientType::protein: return data.proteinData;
    case NutrientType::fat: return data.fatData;
    }
    return data.caloriesData;
}

ui::Color colourOf(NutrientType nutrient) {
    switch (nutrient) {
    case NutrientType::calories: return ColorResource::caloriesWidget().color();
    case NutrientType::carbs: return ColorResource::carbsWidget().color();
    case NutrientType::protein: return ColorResource::proteinWidget().color();
    case NutrientType::fat: return ColorResource::fatWidget().color();
    }
    return ColorResource::caloriesWidget().color();
}

std::string titleKey(const WidgetSettings& settings, NutrientType nutrient) {
    switch (nutrient) {
    case NutrientType::calories: return settings.energyUnit == EnergyUnit::kJ ? "energy" : "calories";
    case NutrientType::carbs: return settings.isNetCarbsOn ? "nCarbsCircle" : "carbs";
    case NutrientType::protein: return "protein";
    case NutrientType::fat: return "fat";
    }
    return "calories";
}

}  // namespace

std::string rawValue(OneCircleState state) {
    switch (state) {
    case OneCircleState::calories: return "calories";
    case OneCircleState::carbs: return "carbs";
    case OneCircleState::protein: return "protein";
    case OneCircleState::fat: return "fat";
    case OneCircleState::water: return "water";
    case OneCircleState::fasting: return "fasting";
    }
    return "carbs";
}

std::optional<OneCircleState> OneCircleStateFromRawValue(std::string_view text) {
    for (auto s : {OneCircleState::calories, OneCircleState::carbs, OneCircleState::protein, OneCircleState::fat,
                   OneCircleState::water, OneCircleState::fasting}) {
        if (rawValue(s) == text) return s;
    }
    return std::nullopt;
}

std::vector<CircleSegment> circleSegments(const NutrientData& data) {
    std::vector<CircleSegment> segments;
    double total = 0;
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
    std::string text = foundation::stringWithFormat("%.0f", std::fabs(amount));
    if (type != NutrientType::calories) text += localizedString("g");
    return text;
}

std::string nutrientValueWithUnitText(const WidgetSettings& settings, NutrientType type, double amount) {
    const char* unitKey = "g";
    if (type == NutrientType::calories) {
        switch (settings.energyUnit) {
        case EnergyUnit::kJ: unitKey = "kJ"; break;
        case EnergyUnit::cal: unitKey = "cal"; break;
        default: unitKey = "kcal"; break;
        }
    }
    return foundation::stringWithFormat("%.0f %@", std::fabs(amount), localizedString(unitKey));
}

JuskCircle nutrientCircle(const std::optional<FourCirclesWidgetData>& data, NutrientType nutrient,
                          NutrientRingSize size) {
    const NutrientData* r = data ? &recordOf(*data, nutrient) : nullptr;
    Circle circle;
    if (r) {
        circle.segments = data->settings.isMealBreakdownOn ? circleSegments(*r)
                                                           : std::vector<CircleSegment>{{0, 0, r->value}};
        circle.overloadPct = r->value - 1 > 0 ? r->value - 1 : 0;
    }
    ui::Color colour = colourOf(nutrient);
    circle.backCircleColor = colour.opacity(0.2);
    circle.segmentCircleColor = colour;
    circle.overloadCircleColor = ui::Color::red;
    circle.backSegmentColor = ui::Color::clear;
    circle.segmentOffset = ui::Angle::degrees(1);

    std::string title = r ? localizedString(titleKey(data->settings, nutrient)) : std::string();
    switch (size) {
    case NutrientRingSize::small:
        return {circle, r ? CircleSize::small(nutrientValueText(nutrient, r->leftValue),
                                              nutrientValueText(nutrient, r->eatenValue))
                          : CircleSize::small("", "")};
    case NutrientRingSize::medium:
        return {circle, r ? CircleSize::medium(title, nutrientValueText(nutrient, r->leftValue),
                                               nutrientValueText(nutrient, r->eatenValue))
                          : CircleSize::medium("", "", "")};
    case NutrientRingSize::big:
        if (!r) {
            return {circle, CircleSize::big("", "", "", localizedString("eatenLowercased"), localizedString("left"), 0, "")};
        }
        bool energy = nutrient == NutrientType::calories;
        return {circle, CircleSize::big(title, nutrientValueWithUnitText(data->settings, nutrient, r->eatenValue),
                                        nutrientValueWithUnitText(data->settings, nutrient, r->leftValue),
                                        localizedString("eatenLowercased"), localizedString(r->value > 1 ? "over" : "left"),
                                        energy ? 0 : r->percentValue.value_or(0),
                                        energy ? std::string() : percentOfEnergySuffix(data, nutrient))};
    }
    return {circle, CircleSize::small("", "")};
}
