// An eaten portion of a food, detached from the store: how much (in units of the serving), which
// serving, the food, when and in which meal of the day. Missing data never leaves it without
// numbers: the serving falls back to the food's default serving, then to the empty serving, and
// the quantity to the serving's number of units, then to 1. Every nutrient is the serving's amount
// scaled by the quantity, in single precision, recomputed on each read. One thread at a time.
#pragma once

#include "store/JuskFoodPresentable.h"
#include "store/JuskServingPresentable.h"

#include "platform/coredata/NSManagedObject.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSNumber.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class JuskMeal;

class JuskAppMeal {
public:
    using Ptr = std::shared_ptr<JuskAppMeal>;
    // The host app's recipe object; only held and logged here.
    using Recipe = coredata::NSManagedObjectPtr;

    JuskAppMeal() = default;

    // The quantity is stored as given (the getter's fallback covers a bad one).
    static Ptr initWithServingQuantity(foundation::NSNumber servingQuantity, JuskFoodPresentable::Ptr food,
                                       JuskServingPresentable::Ptr serving, std::optional<foundation::NSDate> timestamp,
                                       const foundation::NSNumber& dailyBreakdown, std::optional<std::string> uuid);
    static Ptr initWithServingQuantity(foundation::NSNumber servingQuantity, JuskServingPresentable::Ptr choosenServing,
                                       JuskFoodPresentable::Ptr food, std::optional<foundation::NSDate> timestamp,
                                       const foundation::NSNumber& dailyBreakdown, foundation::NSNumber currentVersion,
                                       Recipe recipe, const foundation::NSNumber& indexInDay,
                                       std::optional<std::string> uuid);
    // From a logged meal; its quantity goes through the checking setter.
    static Ptr initWithJuskMeal(const JuskMeal& meal);
    // From any meal record with the logged meal's getters; the day's date is not taken over.
    template <class MealRecord>
    static Ptr initWithJuskMealLocal(const MealRecord& meal);
    // One unit of the food, now, in no meal slot.
    static Ptr initWithFood(JuskFoodPresentable::Ptr food);
    static Ptr initWithFood(JuskFoodPresentable::Ptr food, const foundation::NSNumber& dailyBreakdown);
    // A copy of `meal` with another quantity (stored as given); food and serving are shared.
    static Ptr initWithJuskAppMeal(const JuskAppMeal& meal, foundation::NSNumber servingQuantity);

    Ptr makeCopy() const;

    bool hasActiveMealPlan() const { return hasActiveMealPlan_; }
    void setHasActiveMealPlan(bool v) { hasActiveMealPlan_ = v; }
    // The stored quantity when positive; else the serving's number of units when positive; else 1.
    foundation::NSNumber servingQuantity() const;
    // Stores a positive quantity; anything else becomes 1, with two log lines.
    void setServingQuantity(const foundation::NSNumber& servingQuantity);
    // The stored serving, else the food's default serving, else a new empty serving: never null.
    JuskServingPresentable::Ptr choosenServing() const;
    void setChoosenServing(JuskServingPresentable::Ptr v) { choosenServing_ = std::move(v); }
    JuskServingPresentable::Ptr serving() const { return choosenServing(); }
    const JuskFoodPresentable::Ptr& food() const { return food_; }
    void setFood(JuskFoodPresentable::Ptr v) { food_ = std::move(v); }
    const std::optional<foundation::NSDate>& timestamp() const { return timestamp_; }
    void setTimestamp(std::optional<foundation::NSDate> v) { timestamp_ = v; }
    int64_t dailyBreakdown() const { return dailyBreakdown_; }
    void setDailyBreakdown(int64_t v) { dailyBreakdown_ = v; }
    const Recipe& recipe() const { return recipe_; }
    void setRecipe(Recipe v) { recipe_ = std::move(v); }
    const std::optional<std::string>& searchTerm() const { return searchTerm_; }
    void setSearchTerm(std::optional<std::string> v) { searchTerm_ = std::move(v); }
    const std::optional<std::string>& barcodeSearchValue() const { return barcodeSearchValue_; }
    void setBarcodeSearchValue(std::optional<std::string> v) { barcodeSearchValue_ = std::move(v); }
    const std::optional<std::string>& trackType() const { return trackType_; }
    void setTrackType(std::optional<std::string> v) { trackType_ = std::move(v); }
    int64_t indexInDay() const { return indexInDay_; }
    void setIndexInDay(int64_t v) { indexInDay_ = v; }
    const std::optional<foundation::NSDate>& juskDate() const { return juskDate_; }
    void setJuskDate(std::optional<foundation::NSDate> v) { juskDate_ = v; }
    const std::optional<std::string>& uuid() const { return uuid_; }
    void setUuid(std::optional<std::string> v) { uuid_ = std::move(v); }
    const foundation::NSNumber& currentVersion() const { return currentVersion_; }
    void setCurrentVersion(foundation::NSNumber v) { currentVersion_ = std::move(v); }
    const std::optional<std::string>& mealPlanName() const { return mealPlanName_; }
    void setMealPlanName(std::optional<std::string> v) { mealPlanName_ = std::move(v); }
    const foundation::NSNumber& isPlanned() const { return isPlanned_; }
    void setIsPlanned(foundation::NSNumber v) { isPlanned_ = std::move(v); }
    const foundation::NSNumber& dayIndexInMealPlan() const { return dayIndexInMealPlan_; }
    void setDayIndexInMealPlan(foundation::NSNumber v) { dayIndexInMealPlan_ = std::move(v); }
    const foundation::NSNumber& mealPlanID() const { return mealPlanID_; }
    void setMealPlanID(foundation::NSNumber v) { mealPlanID_ = std::move(v); }
    const foundation::NSNumber& order() const { return order_; }
    void setOrder(foundation::NSNumber v) { order_ = std::move(v); }

    // The quantity in multiples of the serving's number of units (1 stands for 0 units).
    float quantityCoef() const;

    foundation::NSNumber netCarbs() const;
    foundation::NSNumber carbs() const;
    foundation::NSNumber fat() const;
    foundation::NSNumber calories() const;
    foundation::NSNumber protein() const;
    foundation::NSNumber fiber() const;
    foundation::NSNumber sugarAlcohols() const;
    foundation::NSNumber saturatedFat() const;
    foundation::NSNumber polysaturatedFat() const;
    foundation::NSNumber monosaturatedFat() const;
    foundation::NSNumber transFat() const;
    foundation::NSNumber cholesterol() const;
    foundation::NSNumber sodium() const;
    foundation::NSNumber potassium() const;
    foundation::NSNumber sugars() const;
    foundation::NSNumber addedSugars() const;
    foundation::NSNumber vitaminA() const;
    foundation::NSNumber vitaminC() const;
    foundation::NSNumber vitaminD() const;
    foundation::NSNumber calcium() const;
    foundation::NSNumber iron() const;

private:
    using Field = const foundation::NSNumber& (JuskServingPresentable::*)() const;
    foundation::NSNumber scaled(Field field) const;
    template <class MealRecord>
    void copyFromMeal(const MealRecord& meal);

    bool hasActiveMealPlan_ = false;
    foundation::NSNumber servingQuantity_;
    JuskServingPresentable::Ptr choosenServing_;
    JuskFoodPresentable::Ptr food_;
    std::optional<foundation::NSDate> timestamp_;
    int64_t dailyBreakdown_ = 0;
    Recipe recipe_;
    std::optional<std::string> searchTerm_;
    std::optional<std::string> barcodeSearchValue_;
    std::optional<std::string> trackType_;
    int64_t indexInDay_ = 0;
    std::optional<foundation::NSDate> juskDate_;
    std::optional<std::string> uuid_;
    foundation::NSNumber currentVersion_;
    std::optional<std::string> mealPlanName_;
    foundation::NSNumber isPlanned_;
    foundation::NSNumber dayIndexInMealPlan_;
    foundation::NSNumber mealPlanID_;
    foundation::NSNumber order_;
};

// The fields after the quantity and food, shared by both meal initialisers.
template <class MealRecord>
void JuskAppMeal::copyFromMeal(const MealRecord& meal) {
    timestamp_ = meal.timestamp();
    uuid_ = meal.uuid();
    dailyBreakdown_ = meal.dailyBreakdown().integerValue();
    indexInDay_ = meal.indexInDay().integerValue();
    currentVersion_ = meal.currentVersion();
    if (auto serving = meal.serving()) choosenServing_ = std::move(serving);
    hasActiveMealPlan_ = meal.mealPlan() != nullptr;
    mealPlanName_ = meal.mealPlanName();
    isPlanned_ = meal.isPlanned();
    dayIndexInMealPlan_ = meal.dayIndexInMealPlan();
    mealPlanID_ = meal.mealPlanID();
    order_ = meal.order();
}

template <class MealRecord>
JuskAppMeal::Ptr JuskAppMeal::initWithJuskMealLocal(const MealRecord& meal) {
    auto m = std::make_shared<JuskAppMeal>();
    m->setServingQuantity(meal.servingQuantity());
    if (auto food = meal.food()) m->food_ = JuskFoodPresentable::initWithJuskFoodLocal(*food);
    m->copyFromMeal(meal);
    return m;
}
