// The day snapshot behind the four-circles, one-circle, water and fasting widgets, and the small
// records it is made of. Plain values computed by WidgetDataStore for one provider call and
// copied into the timeline entries; none refers to the store. Any thread.
#pragma once

#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/NSDate.h"
#include "widgetdata/Settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class NutrientType { calories, protein, carbs, fat };

enum class WaterPortion { small, medium, large };

std::string rawValue(NutrientType type);
std::string rawValue(WaterPortion portion);

struct WidgetSettings {
    EnergyUnit energyUnit{};
    WaterUnit waterUnit{};
    bool isMealBreakdownOn = false;
    bool isWaterWidgetOn = false;
    bool isFastingWidgetOn = false;
    bool isNetCarbsOn = false;
    bool isActivitiesToGoalsEnabled = false;
    bool isCalculatorFinished = false;
    std::string languageCode;
    WaterPortion lastWaterServing = WaterPortion::small;
    bool isCarbsPriority = false;

    bool operator==(const WidgetSettings&) const = default;
};

struct NutrientData {
    NutrientType type = NutrientType::calories;
    // Fraction of the goal eaten (2.0 when the goal is 0 and something was eaten).
    double value = 0;
    // Shares of slot 1, 2, 3, 4 and the other meals; they add up to `value`.
    std::vector<double> mealsPercents;
    double leftValue = 0;
    double eatenValue = 0;
    // Share of the day's energy in whole percent (0 for energy itself).
    std::optional<int64_t> percentValue;

    bool operator==(const NutrientData&) const = default;
};

struct WaterData {
    double left = 0;
    double goal = 0;

    bool operator==(const WaterData&) const = default;
};

struct FastingData {
    foundation::NSDate startDate;
    float startOffset = 0;
    foundation::NSDate endDate;
    float endOffset = 0;
    bool isEnded = false;
    bool isFeeding = false;
    int64_t goal = 0;
    double percent = 0;
    double absolutePercent = 0;

    bool operator==(const FastingData&) const = default;
};

struct FourCirclesWidgetData {
    WidgetSettings settings;
    NutrientData caloriesData;
    NutrientData proteinData;
    NutrientData carbsData;
    NutrientData fatData;
    std::optional<WaterData> waterData;
    std::optional<FastingData> fastingData;
    std::optional<foundation::NSDate> date;

    // The snapshot as shown at `date`: a copy dated `date` whose fasting progress is recomputed
    // for that moment. An ended fast shown as such, and a fast or window not yet begun, stay at 0;
    // a running fast past its planned end reads 1 (and above 1 without the limit).
    static FourCirclesWidgetData withDate(const FourCirclesWidgetData& snapshot, foundation::NSDate date);

    bool operator==(const FourCirclesWidgetData&) const = default;
};

// JSON forms with the records' own field names (dates in ISO 8601, enums by raw value).
nlohmann::ordered_json toJSON(const WidgetSettings& settings);
nlohmann::ordered_json toJSON(const NutrientData& data);
nlohmann::ordered_json toJSON(const WaterData& data);
nlohmann::ordered_json toJSON(const FastingData& data);
nlohmann::ordered_json toJSON(const FourCirclesWidgetData& data);
