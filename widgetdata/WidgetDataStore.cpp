#include "widgetdata/WidgetDataStore.h"

#include "store/JuskAppMeal.h"
#include "store/JuskDay.h"
#include "store/JuskFasting.h"
#include "store/JuskFood.h"
#include "store/JuskFoodPresentable.h"
#include "store/JuskMeal.h"
#include "store/JuskRecipe.h"
#include "store/JuskServingPresentable.h"
#include "store/SharedPreference.h"
#include "store/WidgetPersistentStore.h"
#include "widgetdata/AppLanguage.h"
#include "widgetdata/DateHelpers.h"
#include "widgetdata/LocalizationManager.h"
#include "widgetdata/WidgetFormattingHelper.h"

#include <algorithm>
#include <cmath>
#include <limits>

using foundation::NSDate;
using foundation::NSNumber;

namespace {

double waterDivisor(WaterUnit unit) {
    switch (static_cast<int64_t>(unit)) {
    case 1: return 29.5735;
    case 2: return 236.588;
    default: return 1.0;
    }
}

// A day percentage as a whole number, its fraction dropped. One that is not finite or does not fit
// a 64-bit integer counts as 0: nothing sensible can be shown for it.
int64_t truncatedPercent(double percent) {
    if (!std::isfinite(percent) || percent >= 9.2e18 || percent <= -9.2e18) return 0;
    return static_cast<int64_t>(percent);
}

// The value of a fast record, or nothing when any attribute the selection needs is missing.
struct JuskFastingMapped {
    std::string uuid;
    NSDate startDate;
    float startDateOffset = 0;
    NSDate endDate;
    float endDateOffset = 0;
    int64_t fastGoal = 0;
    int64_t fastType = 0;
    bool isFastEnded = false;
    bool isFastTrackingEnded = false;

    static std::optional<JuskFastingMapped> init(const std::shared_ptr<JuskFasting>& fasting) {
        if (!fasting) return std::nullopt;
        auto uuid = fasting->uuid();
        auto start = fasting->startDate();
        auto end = fasting->endDate();
        auto startOffset = fasting->startDateOffset(), endOffset = fasting->endDateOffset();
        auto goal = fasting->fastGoal(), type = fasting->fastType();
        auto ended = fasting->isFastEnded(), trackingEnded = fasting->isFastTrackingEnded();
        if (!uuid || !start || !end || !startOffset || !endOffset || !goal || !type || !ended || !trackingEnded) {
            return std::nullopt;
        }
        return JuskFastingMapped{*uuid,
                                 *start,
                                 startOffset.floatValue(),
                                 *end,
                                 endOffset.floatValue(),
                                 goal.integerValue(),
                                 type.integerValue(),
                                 ended.boolValue(),
                                 trackingEnded.boolValue()};
    }
};

// A fast seen after it is over: the feeding window that follows it while its tracking runs, else
// the fast itself, shown as ended.
FastingData finishedFastData(const JuskFastingMapped& c) {
    FastingData f;
    if (c.isFastEnded && !c.isFastTrackingEnded) {
        f.startDate = c.endDate;
        f.endDate = c.endDate.dateByAddingTimeInterval(static_cast<double>(24 - c.fastGoal) * 3600.0);
        f.startOffset = c.endDateOffset;
        f.endOffset = c.endDateOffset;
        f.isEnded = true;
        f.isFeeding = true;
        f.goal = 24 - c.fastGoal;
    } else {
        f.startDate = c.startDate;
        f.startOffset = c.startDateOffset;
        f.endDate = c.endDate;
        f.endOffset = c.endDateOffset;
        f.isEnded = true;
        f.isFeeding = false;
        f.goal = 0;
    }
    return f;
}


}  // namespace

WidgetDataStore::WidgetDataStore(std::shared_ptr<Settings> settings) : settings_(std::move(settings)) {}

std::shared_ptr<JuskDay> WidgetDataStore::currentDay() const {
    auto store = WidgetPersistentStore::sharedManager();
    if (!store) return nullptr;
    return store->getDayWithDate(Date::startOfDay(NSDate::now()));
}

WidgetSettings WidgetDataStore::currentWidgetSettings() const {
    auto& preferences = SharedPreference::shared();
    WidgetSettings s;
    s.energyUnit = settings_->energyUnit();
    s.waterUnit = settings_->waterUnit();
    s.isMealBreakdownOn = preferences.breakdownByMeals();
    s.isWaterWidgetOn = preferences.isWaterWidgetEnabled();
    s.isFastingWidgetOn = preferences.isFastingWidgetEnabled();
    s.isNetCarbsOn = preferences.isNetCarbsMode();
    s.isActivitiesToGoalsEnabled = !preferences.isActivitiesToGoalsIsOff();
    s.isCalculatorFinished = preferences.isCalculatorFinished();
    s.languageCode = AppLanguage::language(LocalizationManager::shared().effectiveLanguageCode()).code();
    switch (preferences.lastWaterServing()) {
    case 1: s.lastWaterServing = WaterPortion::medium; break;
    case 2: s.lastWaterServing = WaterPortion::large; break;
    default: s.lastWaterServing = WaterPortion::small; break;
    }
    s.isCarbsPriority = preferences.isCarbsPriority();
    return s;
}

std::optional<FourCirclesWidgetData> WidgetDataStore::fourCirclesWidgetData() {
    auto day = currentDay();
    auto s = currentWidgetSettings();
    FourCirclesWidgetData data;
    data.settings = s;
    const AllMealShares meals = allMealValues(day, s);
    auto nutrient = [&](NutrientType type) { return makeNutrientData(day, type, s, meals[static_cast<size_t>(type)]); };
    data.caloriesData = nutrient(NutrientType::calories);
    data.carbsData = nutrient(NutrientType::carbs);
    data.proteinData = nutrient(NutrientType::protein);
    data.fatData = nutrient(NutrientType::fat);
    if (s.isCalculatorFinished) {
        double goal = settings_->goalWater();
        double drunk = day ? day->currentWater().doubleValue() : 0.0;
        double divisor = waterDivisor(settings_->waterUnit());
        data.waterData = WaterData{(goal - drunk) / divisor, goal / divisor};
    }
    data.fastingData = makeFastingData();
    return data;
}

NutrientData WidgetDataStore::makeNutrientData(const std::shared_ptr<JuskDay>& day, NutrientType type,
                                               const WidgetSettings& s) const {
    return makeNutrientData(day, type, s, mealValues(day, type, s));
}

NutrientData WidgetDataStore::makeNutrientData(const std::shared_ptr<JuskDay>& day, NutrientType type,
                                               const WidgetSettings& s, const MealShares& meals) const {
    double goal = 0, eaten = 0;
    int64_t percent = 0;
    if (s.isCalculatorFinished) {
        switch (type) {
        case NutrientType::calories: {
            double f = energyFactor(s.energyUnit);
            goal = f * settings_->goalCalories();
            eaten = day ? f * day->currentCalories().doubleValue() : 0.0;
            break;
        }
        case NutrientType::protein:
            goal = settings_->goalProtein();
            eaten = day ? day->currentProteins().doubleValue() : 0.0;
            percent = day ? truncatedPercent(day->getProteinPercentage()) : 0;
            break;
        case NutrientType::carbs:
            goal = settings_->goalCarbs();
            eaten = day ? day->currentNetCarbs().doubleValue() : 0.0;
            percent = day ? truncatedPercent(day->getCarbsPercentage()) : 0;
            break;
        case NutrientType::fat:
            goal = settings_->goalFat();
            eaten = day ? day->currentFat().doubleValue() : 0.0;
            percent = day ? truncatedPercent(day->getFatPercentage()) : 0;
            break;
        }
    }
    if (s.isActivitiesToGoalsEnabled) {
        double burned = 0;
        if (day) {
            auto answer = day->getBurnedCaloriesWithFallbackWeight(
                NSNumber::withDouble(settings_->weight()), NSNumber::withDouble(settings_->bodyFatPercentage()),
                static_cast<int64_t>(settings_->activityLevel()), static_cast<int64_t>(settings_->weightGoal()));
            burned = answer.doubleValue();
        }
        double G = settings_->goalCalories();
        if (G != 0) {
            double p = (burned + G) / (G / 100.0) - 100.0;
            if (p > 1) goal = goal + goal * p / 100.0;
        }
    }
    double value = goal != 0 ? eaten / goal : (eaten > 0 ? 2.0 : 0.0);
    auto shares = scaledShares(goalShares(meals, goal), value);
    NutrientData n;
    n.type = type;
    n.value = value;
    n.mealsPercents.assign(shares.begin(), shares.end());
    n.leftValue = goal - eaten;
    n.eatenValue = eaten;
    n.percentValue = percent;
    return n;
}

WidgetDataStore::MealShares WidgetDataStore::mealValues(const std::shared_ptr<JuskDay>& day, NutrientType type,
                                                        const WidgetSettings& s) {
    return allMealValues(day, s)[static_cast<size_t>(type)];
}

WidgetDataStore::AllMealShares WidgetDataStore::allMealValues(const std::shared_ptr<JuskDay>& day, const WidgetSettings& s) {
    AllMealShares sums{};
    if (!day) return sums;
    for (const auto& meal : day->meals()) {
        if (!meal) continue;
        const JuskMeal::Nutrients n = meal->nutrients();
        auto slot = meal->dailyBreakdown();
        int64_t index = slot ? slot.integerValue() : 0;
        bool inSlot = slot && slot.doubleValue() == static_cast<double>(index) && index >= 1 && index <= 4;
        const size_t at = inSlot ? static_cast<size_t>(index - 1) : 4;
        sums[static_cast<size_t>(NutrientType::calories)][at] += n.calories.doubleValue();
        sums[static_cast<size_t>(NutrientType::protein)][at] += n.protein.doubleValue();
        sums[static_cast<size_t>(NutrientType::carbs)][at] += (s.isNetCarbsOn ? n.netCarbs : n.carbs).doubleValue();
        sums[static_cast<size_t>(NutrientType::fat)][at] += n.fat.doubleValue();
    }
    return sums;
}

WidgetDataStore::MealShares WidgetDataStore::goalShares(const MealShares& values, double goal) {
    MealShares shares{};
    double hundredth = goal / 100.0;
    for (size_t i = 0; i < values.size(); ++i) shares[i] = hundredth == 0 ? 0.0 : values[i] / hundredth / 100.0;
    return shares;
}

WidgetDataStore::MealShares WidgetDataStore::scaledShares(const MealShares& values, double value) {
    MealShares shares{};
    double total = 0;
    for (double v : values) total += v;
    for (size_t i = 0; i < values.size(); ++i) shares[i] = total == 0 ? 0.0 : values[i] / total * value;
    return shares;
}

std::optional<FastingData> WidgetDataStore::makeFastingData() const {
    auto store = WidgetPersistentStore::sharedManager();
    if (!store) return std::nullopt;

    // Only the last open fast is ever tried, so only it is read.
    if (auto last = store->getLastNonCompleteFasting()) {
        if (auto r = JuskFastingMapped::init(last)) {
            FastingData f;
            f.startDate = r->startDate;
            f.startOffset = r->startDateOffset;
            f.endDate = r->endDate;
            f.endOffset = r->endDateOffset;
            f.isEnded = false;
            f.isFeeding = false;
            f.goal = r->fastGoal;
            return f;
        }
    }

    const NSDate now = NSDate::now();
    std::vector<JuskFastingMapped> today;
    for (const auto& fasting : store->getFastingsForDate(now)) {
        if (auto c = JuskFastingMapped::init(fasting)) today.push_back(*c);
    }
    if (!today.empty()) {
        std::stable_sort(today.begin(), today.end(),
                         [](const JuskFastingMapped& a, const JuskFastingMapped& b) { return a.startDate < b.startDate; });
        return finishedFastData(today.back());
    }

    // Likewise only the last fast before today.
    if (auto c = JuskFastingMapped::init(store->getLastFastingBeforeDate(now))) return finishedFastData(*c);
    return std::nullopt;
}
