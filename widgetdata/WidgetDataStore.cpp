#include "widgetdata/WidgetDataStore.h"

#include "platform/coredata/ReadDeadline.h"
#include "platform/foundation/NSLog.h"
#include "store/JuskAppMeal.h"
#include "store/JuskDay.h"
#include "store/JuskFasting.h"
#include "store/JuskFood.h"
#include "store/JuskFoodPresentable.h"
#include "store/JuskMeal.h"
#include "store/JuskRecipe.h"
#include "store/JuskServingPresentable.h"
#include "store/MealWalk.h"
#include "store/SharedPreference.h"
#include "store/WidgetPersistentStore.h"
#include "widgetdata/AppLanguage.h"
#include "widgetdata/DateHelpers.h"
#include "widgetdata/LocalizationManager.h"
#include "widgetdata/Nutrients.h"
#include "widgetdata/WidgetFormattingHelper.h"

#include <algorithm>
#include <cmath>
#include <limits>

using foundation::NSDate;
using foundation::NSLog;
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

// The longest goal a fast can have, in hours either way: the goal and the feeding window after it
// (24 - goal) both still count, as seconds, in the 64 bits the widgets' timers show. A stored goal
// beyond it (-1e300, -inf, a number past 64 bits) is no goal the texts could show: the record
// counts as one without a goal.
constexpr int64_t kLongestGoalHours = std::numeric_limits<int64_t>::max() / 3600 - 24;

// The stored goal in whole hours, or nothing when it lies beyond kLongestGoalHours.
std::optional<int64_t> goalHours(const NSNumber& goal) {
    const int64_t hours = goal.integerValue();
    if (hours > kLongestGoalHours || hours < -kLongestGoalHours) return std::nullopt;
    return hours;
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
        const auto hours = goal ? goalHours(goal) : std::nullopt;
        if (!uuid || !start || !end || !startOffset || !endOffset || !hours || !type || !ended || !trackingEnded) {
            return std::nullopt;
        }
        return JuskFastingMapped{*uuid,
                                 *start,
                                 startOffset.floatValue(),
                                 *end,
                                 endOffset.floatValue(),
                                 *hours,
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
    coredata::ReadDeadline deadline;
    auto data = fourCirclesWidgetData(currentDay(), true);
    // Past the deadline, the snapshot is the one of a container without a store.
    if (answeredInTime(deadline, "day snapshot")) return data;
    return fourCirclesWidgetData(nullptr, false);
}

bool WidgetDataStore::answeredInTime(const coredata::ReadDeadline& deadline, const char* answer) {
    if (!deadline.hasPassed() && !deadline.leftAStoreOut()) return true;
    // A store left out for the deadline has said so already: one line for one answer.
    if (!deadline.leftAStoreOut()) NSLog("The widgets' %@ took too long to read: it is answered empty", answer);
    return false;
}

FourCirclesWidgetData WidgetDataStore::fourCirclesWidgetData(const std::shared_ptr<JuskDay>& day, bool withFast) {
    auto s = currentWidgetSettings();
    FourCirclesWidgetData data;
    data.settings = s;
    const AllMealShares meals = allMealValues(day, s);
    const double burned = burnedCalories(day, s);
    for (const NutrientRow& nutrient : kNutrientRows) {
        data.*nutrient.record = makeNutrientData(day, nutrient.type, s, meals[static_cast<size_t>(nutrient.type)], burned);
    }
    if (s.isCalculatorFinished) {
        double goal = settings_->goalWater();
        double drunk = day ? day->currentWater().doubleValue() : 0.0;
        double divisor = waterDivisor(settings_->waterUnit());
        data.waterData = WaterData{(goal - drunk) / divisor, goal / divisor};
    }
    if (withFast) data.fastingData = makeFastingData();
    return data;
}

NutrientData WidgetDataStore::makeNutrientData(const std::shared_ptr<JuskDay>& day, NutrientType type,
                                               const WidgetSettings& s) const {
    return makeNutrientData(day, type, s, mealValues(day, type, s), burnedCalories(day, s));
}

double WidgetDataStore::burnedCalories(const std::shared_ptr<JuskDay>& day, const WidgetSettings& s) const {
    if (!s.isActivitiesToGoalsEnabled || !day) return 0.0;
    auto answer = day->getBurnedCaloriesWithFallbackWeight(
        NSNumber::withDouble(settings_->weight()), NSNumber::withDouble(settings_->bodyFatPercentage()),
        static_cast<int64_t>(settings_->activityLevel()), static_cast<int64_t>(settings_->weightGoal()));
    return answer.doubleValue();
}

NutrientData WidgetDataStore::makeNutrientData(const std::shared_ptr<JuskDay>& day, NutrientType type,
                                               const WidgetSettings& s, const MealShares& meals, double burned) const {
    double goal = 0, eaten = 0;
    int64_t percent = 0;
    if (s.isCalculatorFinished) {
        const NutrientRow& row = nutrientRow(type);
        // Energy is shown in the user's unit; grams stay grams.
        const double f = row.isEnergy ? energyFactor(s.energyUnit) : 1.0;
        goal = f * row.goal(*settings_);
        eaten = day ? f * row.eaten(*day) : 0.0;
        percent = day && row.shareOfEnergy ? truncatedPercent(row.shareOfEnergy(*day)) : 0;
    }
    if (s.isActivitiesToGoalsEnabled) {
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
    // However many meals the day holds, none is kept (see MealWalk). A store that cannot be read
    // to the end is left out: no meal counts, not those read before it stopped.
    const bool read = walkMeals(*day, "meals", [&](const MealReading& meal) {
        const JuskMeal::Nutrients n = JuskMeal::nutrientsOf(meal.serving, meal.servingQuantity);
        const auto& slot = meal.dailyBreakdown;
        int64_t index = slot ? slot.integerValue() : 0;
        bool inSlot = slot && slot.doubleValue() == static_cast<double>(index) && index >= 1 && index <= 4;
        const size_t at = inSlot ? static_cast<size_t>(index - 1) : 4;
        for (const NutrientRow& nutrient : kNutrientRows) {
            sums[static_cast<size_t>(nutrient.type)][at] += nutrient.mealAmount(n, s);
        }
    }).has_value();
    return read ? sums : AllMealShares{};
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
