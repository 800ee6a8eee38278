/*
 * Builds detached meal values from plain arguments, from a logged meal record or from another
 * meal, and derives every nutrient from the resolved serving. The choosenServing and
 * servingQuantity getters supply the fallbacks, so quantityCoef, scaled and netCarbs always have a
 * serving and a positive quantity to work with. Nutrients are not cached: each read recomputes
 * from the current serving and quantity, so changing either through a setter changes every later
 * nutrient value.
 */
#include "store/JuskAppMeal.h"

#include "store/JuskDay.h"
#include "store/JuskFood.h"
#include "store/JuskMeal.h"

#include "platform/foundation/NSLog.h"

using foundation::NSNumber;

// Index in day, recipe, version, order and the meal plan fields keep their defaults here; only the
// integer part of dailyBreakdown is kept.
JuskAppMeal::Ptr JuskAppMeal::initWithServingQuantity(NSNumber servingQuantity, JuskFoodPresentable::Ptr food,
                                                      JuskServingPresentable::Ptr serving,
                                                      std::optional<foundation::NSDate> timestamp,
                                                      const NSNumber& dailyBreakdown, std::optional<std::string> uuid) {
    auto m = std::make_shared<JuskAppMeal>();
    m->servingQuantity_ = std::move(servingQuantity);
    m->food_ = std::move(food);
    m->choosenServing_ = std::move(serving);
    m->timestamp_ = timestamp;
    m->dailyBreakdown_ = dailyBreakdown.integerValue();
    m->uuid_ = std::move(uuid);
    return m;
}

// Unlike the shorter initialiser, this one also fills the version, the recipe and the index in
// day, again keeping only integer parts.
JuskAppMeal::Ptr JuskAppMeal::initWithServingQuantity(NSNumber servingQuantity, JuskServingPresentable::Ptr choosenServing,
                                                      JuskFoodPresentable::Ptr food,
                                                      std::optional<foundation::NSDate> timestamp,
                                                      const NSNumber& dailyBreakdown, NSNumber currentVersion,
                                                      Recipe recipe, const NSNumber& indexInDay,
                                                      std::optional<std::string> uuid) {
    auto m = std::make_shared<JuskAppMeal>();
    m->servingQuantity_ = std::move(servingQuantity);
    m->choosenServing_ = std::move(choosenServing);
    m->food_ = std::move(food);
    m->timestamp_ = timestamp;
    m->dailyBreakdown_ = dailyBreakdown.integerValue();
    m->currentVersion_ = std::move(currentVersion);
    m->recipe_ = std::move(recipe);
    m->indexInDay_ = indexInDay.integerValue();
    m->uuid_ = std::move(uuid);
    return m;
}

// The quantity goes through the checking setter, so a non-positive value becomes 1. The day's date
// is taken only when the meal has a day, and copyFromMeal then fills the remaining fields.
JuskAppMeal::Ptr JuskAppMeal::initWithJuskMeal(const JuskMeal& meal) {
    auto m = std::make_shared<JuskAppMeal>();
    m->setServingQuantity(meal.servingQuantity());
    if (auto food = meal.food()) m->food_ = JuskFoodPresentable::initWithJuskFood(*food);
    if (auto day = meal.juskDay()) m->juskDate_ = day->date();
    m->copyFromMeal(meal);
    return m;
}

// No serving is stored, so choosenServing falls back to the food's serving.
JuskAppMeal::Ptr JuskAppMeal::initWithFood(JuskFoodPresentable::Ptr food) {
    auto m = std::make_shared<JuskAppMeal>();
    m->servingQuantity_ = NSNumber::withInteger(1);
    m->food_ = std::move(food);
    m->dailyBreakdown_ = 0;
    m->timestamp_ = foundation::NSDate::now();
    return m;
}

JuskAppMeal::Ptr JuskAppMeal::initWithFood(JuskFoodPresentable::Ptr food, const NSNumber& dailyBreakdown) {
    auto m = initWithFood(std::move(food));
    m->dailyBreakdown_ = dailyBreakdown.integerValue();
    return m;
}

// Not copied, so left at their defaults: trackType, indexInDay, currentVersion, hasActiveMealPlan
// and the meal plan name, flag, day index and ID.
JuskAppMeal::Ptr JuskAppMeal::initWithJuskAppMeal(const JuskAppMeal& meal, NSNumber servingQuantity) {
    auto m = std::make_shared<JuskAppMeal>();
    m->servingQuantity_ = std::move(servingQuantity);
    m->food_ = meal.food();
    // Goes through the getter, so the copy stores the serving the source resolves to at this
    // moment, including a fallback serving.
    m->choosenServing_ = meal.choosenServing();
    m->timestamp_ = meal.timestamp();
    m->dailyBreakdown_ = meal.dailyBreakdown();
    m->recipe_ = meal.recipe();
    m->searchTerm_ = meal.searchTerm();
    m->barcodeSearchValue_ = meal.barcodeSearchValue();
    m->uuid_ = meal.uuid();
    m->juskDate_ = meal.juskDate();
    m->order_ = meal.order();
    return m;
}

// Passes the getter's value, so the copy holds the resolved quantity rather than the raw stored
// one.
JuskAppMeal::Ptr JuskAppMeal::makeCopy() const { return initWithJuskAppMeal(*this, servingQuantity()); }

JuskServingPresentable::Ptr JuskAppMeal::choosenServing() const {
    if (choosenServing_) return choosenServing_;
    if (food_) {
        if (food_->defaultServing()) return food_->defaultServing();
        // With no default serving, the first entry of the food's serving list is used before the
        // empty serving.
        const auto servings = food_->sortedServings();
        if (!servings.empty()) return servings.front();
    }
    return JuskServingPresentable::createEmptyServingPresentable();
}

NSNumber JuskAppMeal::servingQuantity() const {
    // A zero, negative or NaN stored value fails this test. Example: stored 0 with a serving of 2
    // units returns 2.
    if (servingQuantity_.floatValue() > 0.0f) return servingQuantity_;
    const float units = choosenServing()->numberOfUnits().floatValue();
    if (units > 0.0f) return NSNumber::withFloat(units);
    return NSNumber::withInteger(1);
}

void JuskAppMeal::setServingQuantity(const NSNumber& servingQuantity) {
    // NaN fails this test as well, so it is also replaced by 1.
    if (servingQuantity.floatValue() > 0.0f) {
        servingQuantity_ = servingQuantity;
        return;
    }
    servingQuantity_ = NSNumber::withInteger(1);
    // Logs the recipe held at this moment, which prints "(null)" when none is set.
    foundation::NSLog("recipe: %@", recipe_ ? recipe_->description() : std::string("(null)"));
    foundation::NSLog("wrong serving quantity: %@", servingQuantity);
}

// Example: a serving of 100 units eaten at quantity 150 gives 1.5. A serving with 0 units counts
// as 1, so the quantity itself becomes the coefficient.
float JuskAppMeal::quantityCoef() const {
    float units = choosenServing()->numberOfUnits().floatValue();
    if (units == 0.0f) units = 1.0f;
    return servingQuantity().floatValue() / units;
}

// Calls the getter through the member pointer on the resolved serving. Example: 52 calories per
// serving at coefficient 1.5 gives 78.
NSNumber JuskAppMeal::scaled(Field field) const {
    const auto serving = choosenServing();
    return NSNumber::withFloat(quantityCoef() * ((*serving).*field)().floatValue());
}

NSNumber JuskAppMeal::netCarbs() const {
    const auto serving = choosenServing();
    const float carbohydrate = serving->carbohydrate().floatValue();
    const float fiber = serving->fiber().floatValue();
    const float sugarAlcohols = serving->sugarAlcohols().floatValue();
    // Sugar alcohols are subtracted only when positive. Fiber is always subtracted, and the result
    // is not clamped, so it can be negative.
    const float subtracted = sugarAlcohols > 0.0f ? sugarAlcohols : 0.0f;
    // Example: 30 carbohydrate, 5 fiber and 4 sugar alcohols at coefficient 2 give 2 × 21 = 42.
    return NSNumber::withFloat(quantityCoef() * (carbohydrate - fiber - subtracted));
}

// Each reader below passes one serving getter to scaled.
NSNumber JuskAppMeal::carbs() const { return scaled(&JuskServingPresentable::carbohydrate); }
NSNumber JuskAppMeal::fat() const { return scaled(&JuskServingPresentable::fat); }
NSNumber JuskAppMeal::calories() const { return scaled(&JuskServingPresentable::calories); }
NSNumber JuskAppMeal::protein() const { return scaled(&JuskServingPresentable::protein); }
NSNumber JuskAppMeal::fiber() const { return scaled(&JuskServingPresentable::fiber); }
NSNumber JuskAppMeal::sugarAlcohols() const { return scaled(&JuskServingPresentable::sugarAlcohols); }
NSNumber JuskAppMeal::saturatedFat() const { return scaled(&JuskServingPresentable::saturatedFat); }
// polysaturatedFat and monosaturatedFat read the serving's polyunsaturated and monounsaturated
// fields.
NSNumber JuskAppMeal::polysaturatedFat() const { return scaled(&JuskServingPresentable::polyunsaturatedFat); }
NSNumber JuskAppMeal::monosaturatedFat() const { return scaled(&JuskServingPresentable::monounsaturatedFat); }
NSNumber JuskAppMeal::transFat() const { return scaled(&JuskServingPresentable::transFat); }
NSNumber JuskAppMeal::cholesterol() const { return scaled(&JuskServingPresentable::cholesterol); }
NSNumber JuskAppMeal::sodium() const { return scaled(&JuskServingPresentable::sodium); }
NSNumber JuskAppMeal::potassium() const { return scaled(&JuskServingPresentable::potassium); }
// sugars and addedSugars read the serving's sugar and addedSugar getters.
NSNumber JuskAppMeal::sugars() const { return scaled(&JuskServingPresentable::sugar); }
NSNumber JuskAppMeal::addedSugars() const { return scaled(&JuskServingPresentable::addedSugar); }
NSNumber JuskAppMeal::vitaminA() const { return scaled(&JuskServingPresentable::vitaminA); }
NSNumber JuskAppMeal::vitaminC() const { return scaled(&JuskServingPresentable::vitaminC); }
NSNumber JuskAppMeal::vitaminD() const { return scaled(&JuskServingPresentable::vitaminD); }
NSNumber JuskAppMeal::calcium() const { return scaled(&JuskServingPresentable::calcium); }
NSNumber JuskAppMeal::iron() const { return scaled(&JuskServingPresentable::iron); }
