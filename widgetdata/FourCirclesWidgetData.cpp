#include "widgetdata/FourCirclesWidgetData.h"

#include "widgetdata/Nutrients.h"

#include <algorithm>

std::string rawValue(NutrientType type) {
    return std::string(nutrientRow(type).rawValue);
}

std::string rawValue(WaterPortion portion) {
    switch (portion) {
    case WaterPortion::small: return "small";
    case WaterPortion::medium: return "medium";
    case WaterPortion::large: return "large";
    }
    return "";
}

FourCirclesWidgetData FourCirclesWidgetData::withDate(const FourCirclesWidgetData& snapshot, foundation::NSDate date) {
    FourCirclesWidgetData copy = snapshot;
    copy.date = date;
    if (!copy.fastingData) return copy;
    FastingData& f = *copy.fastingData;
    double p = 0;
    if (f.endDate >= f.startDate && (!f.isEnded || f.isFeeding) && f.startDate <= date) {
        double start = f.startDate.timeIntervalSince1970();
        double span = f.endDate.timeIntervalSince1970() - start;
        p = span > 0 ? (date.timeIntervalSince1970() - start) / span : 0;
    }
    f.absolutePercent = p;
    f.percent = std::min(p, 1.0);
    return copy;
}

namespace {
template <class T>
nlohmann::ordered_json optionalJSON(const std::optional<T>& value) {
    return value ? toJSON(*value) : nlohmann::ordered_json(nullptr);
}
}  // namespace

nlohmann::ordered_json toJSON(const WidgetSettings& s) {
    nlohmann::ordered_json j;
    j["energyUnit"] = static_cast<int64_t>(s.energyUnit);
    j["waterUnit"] = static_cast<int64_t>(s.waterUnit);
    j["isMealBreakdownOn"] = s.isMealBreakdownOn;
    j["isWaterWidgetOn"] = s.isWaterWidgetOn;
    j["isFastingWidgetOn"] = s.isFastingWidgetOn;
    j["isNetCarbsOn"] = s.isNetCarbsOn;
    j["isActivitiesToGoalsEnabled"] = s.isActivitiesToGoalsEnabled;
    j["isCalculatorFinished"] = s.isCalculatorFinished;
    j["languageCode"] = s.languageCode;
    j["lastWaterServing"] = rawValue(s.lastWaterServing);
    j["isCarbsPriority"] = s.isCarbsPriority;
    return j;
}

nlohmann::ordered_json toJSON(const NutrientData& d) {
    nlohmann::ordered_json j;
    j["type"] = rawValue(d.type);
    j["value"] = d.value;
    j["mealsPercents"] = d.mealsPercents;
    j["leftValue"] = d.leftValue;
    j["eatenValue"] = d.eatenValue;
    j["percentValue"] = d.percentValue ? nlohmann::ordered_json(*d.percentValue) : nlohmann::ordered_json(nullptr);
    return j;
}

nlohmann::ordered_json toJSON(const WaterData& d) {
    nlohmann::ordered_json j;
    j["left"] = d.left;
    j["goal"] = d.goal;
    return j;
}

nlohmann::ordered_json toJSON(const FastingData& d) {
    nlohmann::ordered_json j;
    j["startDate"] = d.startDate.iso8601();
    j["startOffset"] = d.startOffset;
    j["endDate"] = d.endDate.iso8601();
    j["endOffset"] = d.endOffset;
    j["isEnded"] = d.isEnded;
    j["isFeeding"] = d.isFeeding;
    j["goal"] = d.goal;
    j["percent"] = d.percent;
    j["absolutePercent"] = d.absolutePercent;
    return j;
}

nlohmann::ordered_json toJSON(const FourCirclesWidgetData& d) {
    nlohmann::ordered_json j;
    j["settings"] = toJSON(d.settings);
    for (const NutrientRow& nutrient : kNutrientRows) j[std::string(nutrient.rawValue) + "Data"] = toJSON(d.*nutrient.record);
    j["waterData"] = optionalJSON(d.waterData);
    j["fastingData"] = optionalJSON(d.fastingData);
    j["date"] = d.date ? nlohmann::ordered_json(d.date->iso8601()) : nlohmann::ordered_json(nullptr);
    return j;
}
