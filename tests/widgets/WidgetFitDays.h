// The days the widget fit test draws: the extremes of each amount, duration and state a widget
// shows, and food lists with the longest names and amounts.
#pragma once

#include "widgets/FoodProvider.h"
#include "widgets/JuskWidgets.h"
#include "widgets/JuskWidgetsIntents.h"
#include "widgets/Provider.h"
#include "widgets/SnapshotProviders.h"

#include "platform/foundation/NSDate.h"
#include "store/JuskAppMeal.h"
#include "store/JuskFoodPresentable.h"
#include "store/JuskServingPresentable.h"
#include "widgetdata/WidgetFormattingHelper.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace widget_fit {

using foundation::NSDate;

// The fixed present moment for every day. Each fast's start and end are measured back from it, and
// addDay passes it to withDate for each day.
inline const NSDate kNow = *NSDate::fromISO8601("2026-12-14T12:00:00Z");
// In seconds, the unit that dateByAddingTimeInterval takes. For example, 5 * kHour + 17 * kMinute
// is 19020.
inline constexpr double kMinute = 60, kHour = 3600, kDay = 86400;

// ---- What the test draws ----------------------------------------------------------------------

inline NutrientData nutrient(NutrientType type, double goal, double eaten, std::optional<int64_t> percent) {
    // Callers always pass a positive goal. value is the eaten share of it and leftValue goes
    // negative once the goal is passed. For example, carbs at 38.4 of 25 give a value of 1.536 and
    // a leftValue of -13.4.
    NutrientData n;
    n.type = type;
    n.value = eaten / goal;
    n.leftValue = goal - eaten;
    n.eatenValue = eaten;
    n.percentValue = percent;
    // Splits the eaten share over five meals as 25%, 35%, 0, 40% and 0. The two zeros leave two
    // meals empty, and the parts add back up to value.
    n.mealsPercents = {n.value * 0.25, n.value * 0.35, 0, n.value * 0.4, 0};
    return n;
}

// What a day's drawing is meant to reach: a widget is drawn over the days that vary what it shows.
enum Shows : unsigned { kNutrients = 1, kWater = 2, kFasting = 4 };

// shows holds Shows bits, so a day can say which circle its data varies.
struct Day {
    std::string name;
    FourCirclesWidgetData data;
    unsigned shows;
};

// How much of the day's goals was eaten: nothing, part, past them, or far past them (amounts with
// as many digits as they can have).
enum class Eaten { nothing, part, over, farOver };

// The fast began startAgo seconds before kNow and was planned for `hours` hours. goal keeps only
// the whole hours. absolutePercent is the time since the start over the planned length, and
// percent caps it at 1. For example, 5 h 17 min into 16 h gives 19020 / 57600 ≈ 0.33, while 18 h
// 23 min into 16 h gives about 1.15, which percent caps at 1.
inline FastingData fast(double startAgo, double hours, bool ended, bool feeding) {
    FastingData f;
    f.startDate = kNow.dateByAddingTimeInterval(-startAgo);
    f.endDate = f.startDate.dateByAddingTimeInterval(hours * kHour);
    f.goal = static_cast<int64_t>(hours);
    f.isEnded = ended;
    f.isFeeding = feeding;
    f.absolutePercent = startAgo / (hours * kHour);
    f.percent = std::min(f.absolutePercent, 1.0);
    return f;
}

// A fast that ended `endedAgo` before now after lasting `lasted`.
inline FastingData endedFast(double endedAgo, double lasted, int64_t goal) {
    // Begins the fast endedAgo + lasted before now with the goal as its planned hours. The next
    // line then moves the end to endedAgo before now, so the recorded length is `lasted` and not
    // the goal.
    FastingData f = fast(endedAgo + lasted, static_cast<double>(goal), true, false);
    f.endDate = kNow.dateByAddingTimeInterval(-endedAgo);
    return f;
}

// The base day that every other day starts from, with water in ml and both the water and fasting
// lines on.
inline FourCirclesWidgetData day(Eaten eaten, EnergyUnit energy) {
    FourCirclesWidgetData d;
    d.settings.energyUnit = energy;
    d.settings.waterUnit = WaterUnit::ml;
    d.settings.isWaterWidgetOn = true;
    d.settings.isFastingWidgetOn = true;
    // Days past the goals turn net carbs off and the meal breakdown on. Carbs priority is on for
    // every level except Eaten::over, so both priorities are drawn with amounts past the goals.
    const bool over = eaten == Eaten::over || eaten == Eaten::farOver;
    d.settings.isNetCarbsOn = !over;
    d.settings.isMealBreakdownOn = over;
    d.settings.isCalculatorFinished = true;
    d.settings.isCarbsPriority = eaten != Eaten::over;
    d.settings.lastWaterServing = WaterPortion::medium;
    // Scales the calorie goal and the amount eaten when the unit is kJ. A goal of 1950 becomes
    // 8158.8.
    const double kJ = energy == EnergyUnit::kJ ? 4.184 : 1;
    // What was eaten of each goal: calories, carbs, protein, fat.
    const double part[4][4] = {
        {0, 0, 0, 0}, {1386, 18.2, 96, 104}, {2386, 38.4, 148, 188}, {4386, 138.4, 248, 318}};
    // Rows follow the order of Eaten's enumerators, nothing to farOver. A new Eaten value needs
    // its own row here.
    const double* e = part[static_cast<int>(eaten)];
    // A nutrient's share of the energy eaten, in percent.
    const auto share = [&](double grams, double kcalPerGram) {
        // Whole percent, truncated. For part eaten, carbs give 18.2 * 4 / 1386 * 100 ≈ 5.25, so 5.
        // Protein gives 27, and fat gives 104 * 9 / 1386 * 100 ≈ 67.5, so 67. When nothing is
        // eaten the guard returns 0 instead of dividing by zero.
        return static_cast<int64_t>(e[0] > 0 ? grams * kcalPerGram / e[0] * 100 : 0);
    };
    d.caloriesData = nutrient(NutrientType::calories, 1950 * kJ, e[0] * kJ, std::nullopt);
    d.carbsData = nutrient(NutrientType::carbs, 25, e[1], share(e[1], 4));
    d.proteinData = nutrient(NutrientType::protein, 110, e[2], share(e[2], 4));
    d.fatData = nutrient(NutrientType::fat, 140, e[3], share(e[3], 9));
    // 1187 of 2500 left, and a 16 h fast 5 h 17 min in. The water and fast days overwrite one of
    // these each.
    d.waterData = WaterData{1187, 2500};
    d.fastingData = fast(5 * kHour + 17 * kMinute, 16, false, false);
    return d;
}

// Stamps the day with kNow through withDate before storing it.
inline void addDay(std::vector<Day>& out, std::string name, const FourCirclesWidgetData& d, unsigned shows) {
    out.push_back({std::move(name), FourCirclesWidgetData::withDate(d, kNow), shows});
}

inline void addNutrientDays(std::vector<Day>& out) {
    // Every energy unit, from nothing eaten to every goal far exceeded.
    const std::pair<EnergyUnit, const char*> energies[] = {
        {EnergyUnit::kcal, "kcal"}, {EnergyUnit::cal, "Cal"}, {EnergyUnit::kJ, "kJ"}};
    const std::pair<Eaten, const char*> eatens[] = {{Eaten::nothing, "nothing eaten"},
                                                    {Eaten::part, "part eaten"},
                                                    {Eaten::over, "goals passed"},
                                                    {Eaten::farOver, "goals far exceeded"}};
    // Three energy units times four levels make 12 days, named like "part eaten in kJ".
    for (const auto& [energy, unit] : energies)
        for (const auto& [eaten, what] : eatens)
            addDay(out, std::string(what) + " in " + unit, day(eaten, energy), kNutrients);
}

inline void addWaterDays(std::vector<Day>& out) {
    // Water in each unit, from nothing drunk on a goal of up to 4 L to far over it (21 cups, 7 L or
    // 240 oz more); amounts in the unit the user chose, as the host app stores them.
    struct Water {
        WaterUnit unit;
        const char* name;
        double goal, left;
    };
    // The second number is the goal and the third is what is left. A negative amount left means
    // the goal was passed by that much. For example, -3850 of 4000 is 7850 ml drunk.
    const Water waters[] = {
        {WaterUnit::ml, "nothing drunk of 4000 ml", 4000, 4000},
        {WaterUnit::ml, "1187 ml left of 2500 ml", 2500, 1187},
        {WaterUnit::ml, "1 ml left", 2000, 1},
        {WaterUnit::ml, "goal met in ml", 3000, 0},
        {WaterUnit::ml, "3850 ml over 4000 ml", 4000, -3850},
        {WaterUnit::ml, "5250 ml over 4000 ml", 4000, -5250},
        {WaterUnit::ml, "7000 ml over 4000 ml", 4000, -7000},
        {WaterUnit::flOz, "nothing drunk of 135.3 oz", 135.3, 135.3},
        {WaterUnit::flOz, "40.6 oz left of 84.5 oz", 84.5, 40.6},
        {WaterUnit::flOz, "1 oz over", 67.6, -1},
        {WaterUnit::flOz, "118.7 oz over 135.3 oz", 135.3, -118.7},
        {WaterUnit::flOz, "177.5 oz over 135.3 oz", 135.3, -177.5},
        {WaterUnit::flOz, "240 oz over 135.3 oz", 135.3, -240},
        {WaterUnit::cup, "nothing drunk of 10.6 cups", 10.57, 10.57},
        {WaterUnit::cup, "nothing drunk of 16.9 cups", 16.91, 16.91},
        {WaterUnit::cup, "14.5 cups left", 16.91, 14.5},
        {WaterUnit::cup, "nothing drunk of 20 cups", 20, 20},
        {WaterUnit::cup, "1 cup left", 8, 1},
        {WaterUnit::cup, "0.4 cups left", 10, 0.4},
        {WaterUnit::cup, "13 cups over 12", 12, -13},
        {WaterUnit::cup, "8.1 cups over 16.9", 16.91, -8.09},
        {WaterUnit::cup, "14 cups over 16", 16, -14},
        {WaterUnit::cup, "17.6 cups over 16.9", 16.91, -17.6},
        {WaterUnit::cup, "20 cups over 16", 16, -20},
        {WaterUnit::cup, "21 cups over 12", 12, -21},
    };
    // Each water day is the part-eaten kcal day with only the water unit, amounts and last serving
    // changed.
    for (const auto& w : waters) {
        FourCirclesWidgetData d = day(Eaten::part, EnergyUnit::kcal);
        d.settings.waterUnit = w.unit;
        // Days past the goal record a large last serving and the others a small one, so both
        // serving sizes are drawn.
        d.settings.lastWaterServing = w.left < 0 ? WaterPortion::large : WaterPortion::small;
        d.waterData = WaterData{w.left, w.goal};
        addDay(out, std::string("water: ") + w.name, d, kWater);
    }
}

inline void addFastDays(std::vector<Day>& out) {
    // Fasts of 1 to 99 hours, running, past their goal, eating windows, and fasts that ended minutes,
    // hours and days ago, with hours and minutes that are not round.
    struct Fast {
        const char* name;
        std::optional<FastingData> fasting;
    };
    // Ended 4 d 3 h 37 min ago after 99 h 59 min. It is the longest fast and the longest time
    // since an end together.
    FastingData elsewhere = endedFast(4 * kDay + 3 * kHour + 37 * kMinute, 99 * kHour + 59 * kMinute, 99);
    // The start and end carry different offsets, one of them fractional. Every other fast keeps
    // its default offsets.
    elsewhere.startOffset = -5;
    elsewhere.endOffset = 5.5;
    const Fast fasts[] = {
        {"1 h fast begun 23 min ago", fast(23 * kMinute, 1, false, false)},
        {"16 h fast 5 h 17 min in", fast(5 * kHour + 17 * kMinute, 16, false, false)},
        {"99 h fast 3 d 7 h 41 min in", fast(3 * kDay + 7 * kHour + 41 * kMinute, 99, false, false)},
        {"16 h fast 2 h 23 min past its goal", fast(18 * kHour + 23 * kMinute, 16, false, false)},
        {"1 h fast 22 h past its goal", fast(23 * kHour + 7 * kMinute, 1, false, false)},
        {"8 h eating window 3 h 10 min in", fast(3 * kHour + 10 * kMinute, 8, true, true)},
        {"23 h eating window past its end", fast(23 * kHour + 49 * kMinute, 23, true, true)},
        {"fast ended 7 min ago", endedFast(7 * kMinute, 16 * kHour + 3 * kMinute, 16)},
        {"fast ended 5 h 17 min ago", endedFast(5 * kHour + 17 * kMinute, 20 * kHour + 43 * kMinute, 20)},
        {"fast ended 47 h 59 min ago", endedFast(47 * kHour + 59 * kMinute, 1 * kHour + 1 * kMinute, 1)},
        {"fast ended 2 d 13 h 8 min ago",
         endedFast(2 * kDay + 13 * kHour + 8 * kMinute, 36 * kHour + 30 * kMinute, 36)},
        {"99 h fast ended 4 d 3 h 37 min ago, recorded in other zones", elsewhere},
        {"no fast", std::nullopt},
    };
    // Each fast day is the part-eaten kcal day with its fast replaced. The "no fast" entry clears
    // the fast.
    for (const auto& f : fasts) {
        FourCirclesWidgetData d = day(Eaten::part, EnergyUnit::kcal);
        d.fastingData = f.fasting;
        addDay(out, f.name, d, kFasting);
    }
}

// In all 50 days: 12 nutrient days, then 25 water days, then 13 fast days. Every day's name is
// distinct.
inline std::vector<Day> days() {
    std::vector<Day> out;
    addNutrientDays(out);
    addWaterDays(out);
    addFastDays(out);
    return out;
}

// quantity is the count of servings logged. Salmon's serving is 1 g, so its quantity of 150 counts
// grams.
struct FoodSample {
    const char* name;
    double quantity;
    const char* json;  // the chosen serving as the host app records it
};

// Rows as the food lists make them: the info line comes from the app's own formatting.
inline WidgetFood foodRow(const FoodSample& sample, bool carbs, bool over) {
    auto serving = JuskServingPresentable::initWithJSONString(sample.json);
    auto food = std::make_shared<JuskFoodPresentable>();
    food->setName(std::string(sample.name));
    auto portion = JuskAppMeal::initWithServingQuantity(foundation::NSNumber::withDouble(sample.quantity), food, serving,
                                                        std::nullopt, foundation::NSNumber(), std::nullopt);
    const std::string servingText = WidgetFormattingHelper::foodServingText(*portion);
    const auto metric = WidgetFormattingHelper::foodMetricAmountText(*portion);
    WidgetFood row;
    row.name = sample.name;
    // Carbs rows use the carbs info line and the others the energy info line. Both are given the
    // same serving text and metric amount.
    row.info = carbs ? WidgetFormattingHelper::foodCarbsInfoLine(*portion, true, servingText, metric)
                     : WidgetFormattingHelper::foodEnergyInfoLine(*portion, 2, servingText, metric);
    row.isOverGoal = over;
    return row;
}

inline std::vector<FoodWidgetData> foodLists() {
    const FoodSample samples[] = {
        {"Eggs", 2,
         R"({"calories": 72, "carbohydrate": 0.4, "fiber": 0, "number_of_units": 1, "measurement_description": "large",
             "metric_serving_amount": 50, "metric_serving_unit": "g"})"},
        {"Greek yoghurt", 1.5,
         R"({"calories": 146, "carbohydrate": 7.8, "fiber": 0, "number_of_units": 1, "measurement_description": "cup",
             "metric_serving_amount": 245, "metric_serving_unit": "g"})"},
        {"Avocado", 0.5,
         R"({"calories": 322, "carbohydrate": 17.1, "fiber": 13.5, "number_of_units": 1, "measurement_description": "avocado",
             "metric_serving_amount": 201, "metric_serving_unit": "g"})"},
        {"Salmon", 150,
         R"({"calories": 2.08, "carbohydrate": 0, "number_of_units": 1, "measurement_description": "g",
             "metric_serving_amount": 1, "metric_serving_unit": "g"})"},
    };
    // One list holds all four foods, recents with carbs lines and favourites with energy lines.
    // Recents mark the second food as over the goal and favourites the third, so each list draws
    // exactly one over-goal row.
    FoodWidgetData filled;
    int i = 0;
    for (const auto& s : samples) {
        filled.recentFoods.push_back(foodRow(s, true, i == 1));
        filled.favoriteFoods.push_back(foodRow(s, false, i == 2));
        ++i;
    }
    // The second list has no foods at all, only the placeholder emoji, so the empty state is drawn
    // too.
    FoodWidgetData empty;
    empty.emojiPlaceholder = "🥑 🥚 🥓 🧀";
    return {filled, empty};
}

}  // namespace widget_fit
