// The one door through which the widgets read the host app's store: seven fixed queries on the
// store's view context (the day of a date, open fasts, the fasts of a day, fasts that ended before a
// day, recent meals, favourite foods, favourite recipes). Every query fetches afresh; nothing is
// cached and nothing is written. The shared instance opens the shared store on first use and lives
// as long as the process. Queries run on the caller's thread; the objects belong to the view context.
#pragma once

#include "store/DatastoreUtility.h"
#include "store/JuskFoodPresentable.h"

#include "platform/foundation/NSDate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class JuskDay;
class JuskFasting;
class JuskMeal;
class JuskRecipe;

class WidgetPersistentStore {
public:
    static std::shared_ptr<WidgetPersistentStore> sharedManager();
    static std::shared_ptr<WidgetPersistentStore> initPersistentService(std::shared_ptr<DatastoreUtility> datastoreUtility);

    // The day stored at exactly that moment (the widgets pass the start of today), or nothing.
    std::shared_ptr<JuskDay> getDayWithDate(const std::optional<foundation::NSDate>& date) const;
    // Fasts not marked ended (an absent flag does not count as not ended), in store order.
    std::vector<std::shared_ptr<JuskFasting>> getNonCompleteFastings() const;
    // Fasts that started, ended or ran during the date's day, latest end first.
    std::vector<std::shared_ptr<JuskFasting>> getFastingsForDate(const foundation::NSDate& date) const;
    // Fasts that ended by the start of the date's day, in store order.
    std::vector<std::shared_ptr<JuskFasting>> getFastingsBeforeDate(const foundation::NSDate& date) const;
    // The last element of getNonCompleteFastings and of getFastingsBeforeDate, or nothing when
    // they are empty: the store counts the matches and reads only the last one.
    std::shared_ptr<JuskFasting> getLastNonCompleteFasting() const;
    std::shared_ptr<JuskFasting> getLastFastingBeforeDate(const foundation::NSDate& date) const;
    // The 50 latest logged meals of a day, newest first; planned meals and removed foods left out.
    std::vector<std::shared_ptr<JuskMeal>> fetchRecentMeals() const;
    // Favourite foods not removed, by name (case-sensitive), as food values.
    std::vector<JuskFoodPresentable::Ptr> fetchFavoriteFoods() const;
    // Favourite recipes not added to a day, by name (case-insensitive).
    std::vector<std::shared_ptr<JuskRecipe>> fetchFavoriteRecipes() const;
    // At most `limit` elements of those lists from place `offset` on, the same as those places of
    // the whole list (equal names keep store order); the store reads only them.
    std::vector<JuskFoodPresentable::Ptr> fetchFavoriteFoods(uint64_t offset, uint64_t limit) const;
    std::vector<std::shared_ptr<JuskRecipe>> fetchFavoriteRecipes(uint64_t offset, uint64_t limit) const;
    // The same windows of those lists without the records that the food widget shows no row for,
    // left out by the store: recipes and foods without a name, and foods of type "My meal". So a
    // window is never spent on records that are skipped, however many of them there are.
    std::vector<JuskFoodPresentable::Ptr> fetchListedFavoriteFoods(uint64_t offset, uint64_t limit) const;
    std::vector<std::shared_ptr<JuskRecipe>> fetchListedFavoriteRecipes(uint64_t offset, uint64_t limit) const;

    const std::shared_ptr<DatastoreUtility>& datastoreUtility() const { return datastoreUtility_; }
    void setDatastoreUtility(std::shared_ptr<DatastoreUtility> d) { datastoreUtility_ = std::move(d); }

private:
    std::shared_ptr<JuskFasting> lastFasting(const coredata::NSPredicate& predicate) const;

    std::shared_ptr<DatastoreUtility> datastoreUtility_;
};
