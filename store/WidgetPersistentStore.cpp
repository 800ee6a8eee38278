/*
 * Builds each query from a predicate and an optional sort order and sends it through
 * datastoreUtility_, then narrows the untyped result to the entity class with typed. Each public
 * query first checks that a utility is held and answers empty or null without one. The
 * last-fasting queries share lastFasting, which counts the matches before reading one record. The
 * paged queries refuse a zero limit before reaching the store and convert the rest with
 * limitNumber. Favourite foods are turned into presentable food values, while recipes, meals and
 * fasts come back as store objects.
 */
#include "store/WidgetPersistentStore.h"

#include "platform/foundation/Environment.h"
#include "store/FavoriteFood.h"
#include "store/JuskDay.h"
#include "store/JuskFasting.h"
#include "store/JuskMeal.h"
#include "store/JuskRecipe.h"
#include "store/NSDate+Utilities.h"

#include <algorithm>
#include <cstdint>

using coredata::NSCompoundPredicate;
using coredata::NSPredicate;
using coredata::NSSortDescriptor;
using foundation::NSDate;
using NSDateUtilities::beginOfDay;
using NSDateUtilities::endOfDay;

namespace {

template <class T>
std::vector<std::shared_ptr<T>> typed(const DatastoreUtility::ObjectList& objects) {
    std::vector<std::shared_ptr<T>> out;
    out.reserve(objects.size());
    for (const auto& o : objects)
        if (auto t = std::dynamic_pointer_cast<T>(o)) out.push_back(std::move(t));
    return out;
}

NSPredicate nonCompleteFastings() { return NSPredicate::predicateWithFormat("(isFastEnded == NO)"); }

NSPredicate fastingsBefore(const NSDate& date) {
    // Compared with the start of the date's day: a fast ending exactly at midnight counts, and one
    // ending at any later moment of that day does not.
    return NSPredicate::predicateWithFormat("(endDate <= %@)", beginOfDay(date));
}

NSPredicate favoriteFoods() {
    return NSPredicate::predicateWithFormat("isRemoved == nil OR isRemoved.boolValue == NO");
}

NSPredicate listedFavoriteFoods() {
    // Narrows favoriteFoods further, so every listed food is also in the full favourite list and
    // the two lists differ only by the records left out.
    return NSCompoundPredicate::andPredicateWithSubpredicates(
        {favoriteFoods(), NSPredicate::predicateWithFormat("name != nil AND type != %@", std::string("My meal"))});
}

// Ascending by name with the default comparison, so case matters, unlike the recipe order below.
std::vector<NSSortDescriptor> favoriteFoodsOrder() { return {NSSortDescriptor("name", true)}; }

NSPredicate favoriteRecipes() {
    return NSPredicate::predicateWithFormat("addedToDay.boolValue == NO AND favorite.boolValue == YES");
}

NSPredicate listedFavoriteRecipes() {
    return NSCompoundPredicate::andPredicateWithSubpredicates({favoriteRecipes(), NSPredicate::predicateWithFormat("name != nil")});
}

std::vector<NSSortDescriptor> favoriteRecipesOrder() {
    return {NSSortDescriptor("name", true, NSSortDescriptor::Comparator::caseInsensitiveCompare)};
}

std::vector<JuskFoodPresentable::Ptr> foodValues(const std::vector<std::shared_ptr<FavoriteFood>>& foods) {
    std::vector<JuskFoodPresentable::Ptr> out;
    out.reserve(foods.size());
    // typed never yields a null pointer, so each dereference here has an object.
    for (const auto& food : foods) out.push_back(JuskFoodPresentable::initWithFavoriteFood(*food));
    return out;
}

foundation::NSNumber limitNumber(uint64_t limit) {
    // Clamped before the signed cast so a huge limit cannot wrap to a negative number: 2^64-1
    // becomes 2^63-1, while 50 stays 50.
    return foundation::NSNumber::withInteger(static_cast<int64_t>(std::min<uint64_t>(limit, INT64_MAX)));
}

}  // namespace

std::shared_ptr<WidgetPersistentStore> WidgetPersistentStore::sharedManager() {
    // Held by the process's environment, like the store that creating it opens.
    return foundation::Environment::current().instance<WidgetPersistentStore>(
        [] { return initPersistentService(DatastoreUtility::shared()); });
}

// Nothing is checked here; a null utility yields a store whose every query answers empty or null.
std::shared_ptr<WidgetPersistentStore> WidgetPersistentStore::initPersistentService(std::shared_ptr<DatastoreUtility> datastoreUtility) {
    auto store = std::make_shared<WidgetPersistentStore>();
    store->datastoreUtility_ = std::move(datastoreUtility);
    return store;
}

std::shared_ptr<JuskDay> WidgetPersistentStore::getDayWithDate(const std::optional<NSDate>& date) const {
    if (!date || !datastoreUtility_) return nullptr;
    // Two bounds on the same date match only records whose date equals it exactly; with no sort
    // order, several such days give whichever the store lists first.
    auto predicate = NSCompoundPredicate::andPredicateWithSubpredicates(
        {NSPredicate::predicateWithFormat("(date >= %@)", *date), NSPredicate::predicateWithFormat("(date <= %@)", *date)});
    auto days = typed<JuskDay>(datastoreUtility_->fetchObjectsWithEntityName("JuskDay", predicate, std::nullopt));
    return days.empty() ? nullptr : days.front();
}

std::vector<std::shared_ptr<JuskFasting>> WidgetPersistentStore::getNonCompleteFastings() const {
    if (!datastoreUtility_) return {};
    return typed<JuskFasting>(
        datastoreUtility_->fetchObjectsWithEntityName("JuskFasting", nonCompleteFastings(), std::nullopt));
}

std::shared_ptr<JuskFasting> WidgetPersistentStore::getLastNonCompleteFasting() const {
    return lastFasting(nonCompleteFastings());
}

std::shared_ptr<JuskFasting> WidgetPersistentStore::getLastFastingBeforeDate(const NSDate& date) const {
    return lastFasting(fastingsBefore(date));
}

// The last match in store order: the place after all others, counted first. When the store
// changed between the count and the read so that the place is empty, the whole list is read.
std::shared_ptr<JuskFasting> WidgetPersistentStore::lastFasting(const NSPredicate& predicate) const {
    if (!datastoreUtility_) return nullptr;
    // Counting first lets the read below ask for one record at offset count-1: three matches give
    // offset 2, limit 1. The zero check keeps count-1 from wrapping around.
    uint64_t count = datastoreUtility_->countObjectsWithEntityName("JuskFasting", predicate);
    if (count == 0) return nullptr;
    auto last = typed<JuskFasting>(datastoreUtility_->fetchObjectsWithEntityName(
        "JuskFasting", predicate, std::nullopt, limitNumber(1), count - 1, true));
    // Example: the count saw 3, but one record was deleted before the read, so offset 2 lies past
    // the end; the full read then returns 2 and back() gives the last of them.
    if (last.empty())
        last = typed<JuskFasting>(datastoreUtility_->fetchObjectsWithEntityName("JuskFasting", predicate, std::nullopt));
    return last.empty() ? nullptr : last.back();
}

std::vector<std::shared_ptr<JuskFasting>> WidgetPersistentStore::getFastingsForDate(const NSDate& date) const {
    if (!datastoreUtility_) return {};
    // Each bound is built once and reused in the branches below, all against the same start and
    // end of the date's day.
    auto startedFrom = NSPredicate::predicateWithFormat("(startDate >= %@)", beginOfDay(date));
    auto startedBy = NSPredicate::predicateWithFormat("(startDate <= %@)", endOfDay(date));
    auto endedFrom = NSPredicate::predicateWithFormat("(endDate >= %@)", beginOfDay(date));
    auto endedBy = NSPredicate::predicateWithFormat("(endDate <= %@)", endOfDay(date));
    // A fast lacking one of its dates can still match through a branch that tests only the date it
    // has.
    auto predicate = NSCompoundPredicate::orPredicateWithSubpredicates({
        NSCompoundPredicate::andPredicateWithSubpredicates({startedFrom, startedBy}),  // started within the day
        NSCompoundPredicate::andPredicateWithSubpredicates({endedFrom, endedBy}),      // ended within the day
        NSCompoundPredicate::andPredicateWithSubpredicates({startedBy, endedFrom}),    // overlaps the day
    });
    return typed<JuskFasting>(datastoreUtility_->fetchObjectsWithEntityName(
        "JuskFasting", predicate, std::vector{NSSortDescriptor("endDate", false)}));
}

std::vector<std::shared_ptr<JuskFasting>> WidgetPersistentStore::getFastingsBeforeDate(const NSDate& date) const {
    if (!datastoreUtility_) return {};
    return typed<JuskFasting>(
        datastoreUtility_->fetchObjectsWithEntityName("JuskFasting", fastingsBefore(date), std::nullopt));
}

std::vector<std::shared_ptr<JuskMeal>> WidgetPersistentStore::fetchRecentMeals() const {
    if (!datastoreUtility_) return {};
    // Needs a day, a timestamp, a food not marked removed and a meal not marked planned; an absent
    // removed or planned flag counts as not set.
    auto predicate = NSPredicate::predicateWithFormat(
        "juskDay != nil AND timestamp != nil AND (food.isRemoved == nil OR food.isRemoved.boolValue == NO) AND "
        "(isPlanned == nil OR isPlanned.boolValue == NO)");
    return typed<JuskMeal>(datastoreUtility_->fetchObjectsWithEntityName(
        "JuskMeal", predicate, std::vector{NSSortDescriptor("timestamp", false)}, foundation::NSNumber::withInteger(50), false));
}

std::vector<JuskFoodPresentable::Ptr> WidgetPersistentStore::fetchFavoriteFoods() const {
    if (!datastoreUtility_) return {};
    return foodValues(typed<FavoriteFood>(
        datastoreUtility_->fetchObjectsWithEntityName("FavoriteFood", favoriteFoods(), favoriteFoodsOrder())));
}

std::vector<JuskFoodPresentable::Ptr> WidgetPersistentStore::fetchFavoriteFoods(uint64_t offset, uint64_t limit) const {
    // A zero limit is answered here with an empty list and is never sent to the store as a fetch
    // limit.
    if (!datastoreUtility_ || limit == 0) return {};
    return foodValues(typed<FavoriteFood>(datastoreUtility_->fetchObjectsWithEntityName(
        "FavoriteFood", favoriteFoods(), favoriteFoodsOrder(), limitNumber(limit), offset, true)));
}

std::vector<std::shared_ptr<JuskRecipe>> WidgetPersistentStore::fetchFavoriteRecipes() const {
    if (!datastoreUtility_) return {};
    // Reads the full list through fetchObjectsAsFaults with the recipe order, not through the
    // fetch call the paged version uses.
    return typed<JuskRecipe>(
        datastoreUtility_->fetchObjectsAsFaults(false, "JuskRecipe", favoriteRecipes(), favoriteRecipesOrder()));
}

std::vector<std::shared_ptr<JuskRecipe>> WidgetPersistentStore::fetchFavoriteRecipes(uint64_t offset,
                                                                                     uint64_t limit) const {
    if (!datastoreUtility_ || limit == 0) return {};
    return typed<JuskRecipe>(datastoreUtility_->fetchObjectsWithEntityName(
        "JuskRecipe", favoriteRecipes(), favoriteRecipesOrder(), limitNumber(limit), offset, false));
}

std::vector<JuskFoodPresentable::Ptr> WidgetPersistentStore::fetchListedFavoriteFoods(uint64_t offset,
                                                                                     uint64_t limit) const {
    if (!datastoreUtility_ || limit == 0) return {};
    return foodValues(typed<FavoriteFood>(datastoreUtility_->fetchObjectsWithEntityName(
        "FavoriteFood", listedFavoriteFoods(), favoriteFoodsOrder(), limitNumber(limit), offset, true)));
}

std::vector<std::shared_ptr<JuskRecipe>> WidgetPersistentStore::fetchListedFavoriteRecipes(uint64_t offset,
                                                                                           uint64_t limit) const {
    if (!datastoreUtility_ || limit == 0) return {};
    // Offset counts places in the narrowed list, not in the full one: offset 10 here skips ten
    // named recipes, however many unnamed ones lie between them.
    return typed<JuskRecipe>(datastoreUtility_->fetchObjectsWithEntityName(
        "JuskRecipe", listedFavoriteRecipes(), favoriteRecipesOrder(), limitNumber(limit), offset, false));
}
