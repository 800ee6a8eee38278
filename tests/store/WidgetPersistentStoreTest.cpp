/*
 * Runs WidgetPersistentStore's queries against stores written by the host-app seed command. Each
 * test seeds its own container through ContainerTest. Relative dates in the seed JSON resolve
 * against the seed's fixed present, so "today" is 2026-12-14T00:00:00Z and "today-1 20:00" is
 * 20:00 on the 13th. The tests pin which records each query keeps, and that absent flags match
 * neither YES nor NO. They also pin the sort orders and tie order, paging windows, and that the
 * "last" accessors equal the last list element. Two more tests call DatastoreUtility directly on
 * predicate arguments and unknown key paths.
 */
#include "tests/store/StoreTestSupport.h"

#include "store/JuskDay.h"
#include "store/JuskFasting.h"
#include "store/JuskMeal.h"
#include "store/JuskRecipe.h"

#include "platform/coredata/NSPredicate.h"

#include <algorithm>
#include <cstdint>

using foundation::NSDate;

namespace {

// Parses an ISO 8601 literal and dereferences the result with no check; every literal in these
// tests is well formed.
NSDate at(const char* iso) { return *NSDate::fromISO8601(iso); }

// Reduces records to their uuids so a failing comparison prints readable lists; "?" keeps a record
// without a uuid in the list as a visible entry instead of dropping it.
template <class T>
std::vector<std::string> uuids(const std::vector<std::shared_ptr<T>>& objects) {
    std::vector<std::string> out;
    for (const auto& o : objects) out.push_back(o->uuid().value_or("?"));
    return out;
}

// The same for a list of JuskFoodPresentable pointers.
std::vector<std::string> uuids(const std::vector<JuskFoodPresentable::Ptr>& foods) {
    std::vector<std::string> out;
    for (const auto& f : foods) out.push_back(f->uuid().value_or("?"));
    return out;
}

// "none" marks a null result and stays distinct from "?", a fast that exists but has no uuid.
std::string uuidOf(const std::shared_ptr<JuskFasting>& fasting) {
    return fasting ? fasting->uuid().value_or("?") : "none";
}

class WidgetPersistentStoreTest : public storetest::ContainerTest {};

// The query matches a date by equality, not by day range. The record seeded one second after
// midnight on the 13th is found only at that exact second. An absent date yields no day.
TEST_F(WidgetPersistentStoreTest, DayMatchesOnlyTheExactMoment) {
    seedOrFail(R"({"store": {"JuskDay": [
        {"date": "today", "currentCalories": 1450},
        {"date": "2026-12-13T00:00:01Z", "currentCalories": 900}
    ]}})");
    auto queries = openQueries();

    auto today = queries->getDayWithDate(at("2026-12-14T00:00:00Z"));
    ASSERT_NE(today, nullptr);
    EXPECT_EQ(today->currentCalories().doubleValue(), 1450);
    EXPECT_EQ(today->date(), at("2026-12-14T00:00:00Z"));

    // A day stored one second after midnight is not that day's record.
    EXPECT_EQ(queries->getDayWithDate(at("2026-12-13T00:00:00Z")), nullptr);
    EXPECT_NE(queries->getDayWithDate(at("2026-12-13T00:00:01Z")), nullptr);
    EXPECT_EQ(queries->getDayWithDate(std::nullopt), nullptr);
}

// Only fasts stored with isFastEnded explicitly false are kept, so "absent" is left out. isRemoved
// is not checked, so "open-removed" stays. The result is in store order.
TEST_F(WidgetPersistentStoreTest, OpenFastsNeedAnExplicitNotEnded) {
    seedOrFail(R"({"store": {"JuskFasting": [
        {"uuid": "open", "isFastEnded": false},
        {"uuid": "absent"},
        {"uuid": "ended", "isFastEnded": true},
        {"uuid": "open-removed", "isFastEnded": false, "isRemoved": true}
    ]}})");
    EXPECT_EQ(uuids(openQueries()->getNonCompleteFastings()), (std::vector<std::string>{"open", "open-removed"}));
}

// For the day of 15:00 on the 14th, the list holds fasts that end within the day, start within it,
// or span it, sorted by end date, latest first. "removed" is kept, so isRemoved is not filtered. A
// fast ending exactly at the day's midnight counts. Excluded are a fast without an end, one that
// ended on the 13th, and one starting at 23:59:30.
TEST_F(WidgetPersistentStoreTest, FastsOfADayCoverTheThreeWindowsLatestEndFirst) {
    seedOrFail(R"({"store": {"JuskFasting": [
        {"uuid": "ended-within",  "startDate": "today-1 20:00", "endDate": "today 12:00"},
        {"uuid": "started-within", "startDate": "today 10:00",  "endDate": "today+1 10:00"},
        {"uuid": "overlapping",   "startDate": "today-1 08:00", "endDate": "today+1 08:00"},
        {"uuid": "removed",       "startDate": "today 01:00",   "endDate": "today 02:00", "isRemoved": true},
        {"uuid": "too-late",      "startDate": "today 23:59:30", "endDate": "today+1 16:00"},
        {"uuid": "no-end",        "startDate": "today-1 18:00"},
        {"uuid": "yesterday",     "startDate": "today-2 20:00", "endDate": "today-1 12:00"},
        {"uuid": "at-midnight",   "startDate": "today-1 08:00", "endDate": "today"}
    ]}})");
    auto queries = openQueries();
    EXPECT_EQ(uuids(queries->getFastingsForDate(at("2026-12-14T15:00:00Z"))),
              (std::vector<std::string>{"started-within", "overlapping", "ended-within", "removed", "at-midnight"}));

    // Ended by the start of the day: the day's own midnight counts, whatever time of day is asked.
    auto before = uuids(queries->getFastingsBeforeDate(at("2026-12-14T15:00:00Z")));
    EXPECT_EQ(before, (std::vector<std::string>{"yesterday", "at-midnight"}));
}

TEST_F(WidgetPersistentStoreTest, RecentMealsAreTheFiftyNewestLoggedOnes) {
    std::string meals;
    // Meal i is logged at minute i past midnight three days ago, zero-padded below 10, so m54 is
    // the newest of the 55 and m0 the oldest.
    for (int i = 0; i < 55; ++i) {
        meals += R"({"juskDay": "d", "food": "egg", "uuid": "m)" + std::to_string(i) + R"(", "timestamp": "today-3 00:)" +
                 (i < 10 ? "0" : "") + std::to_string(i) + R"("},)";
    }
    // Newer than all of the above, but each fails one condition of a logged meal.
    meals += R"(
        {"juskDay": "d", "food": "egg", "uuid": "planned", "timestamp": "today 09:00", "isPlanned": true},
        {"juskDay": "d", "food": "gone", "uuid": "removed-food", "timestamp": "today 09:01"},
        {"food": "egg", "uuid": "no-day", "timestamp": "today 09:02"},
        {"juskDay": "d", "food": "egg", "uuid": "no-timestamp"},
        {"juskDay": "d", "food": "egg", "uuid": "not-planned", "timestamp": "today 08:00", "isPlanned": false},
        {"juskDay": "d", "uuid": "no-food", "timestamp": "today 07:00"})";
    // "d" and "egg" are refs that the meals point to through juskDay and food; "gone" is a removed
    // food for the "removed-food" meal.
    seedOrFail(R"({"store": {
        "JuskDay": [{"ref": "d", "date": "today"}],
        "JuskFood": [{"ref": "egg", "name": "Egg"}, {"ref": "gone", "name": "Old", "isRemoved": true}],
        "JuskMeal": [)" + meals + "]}}");

    auto recent = uuids(openQueries()->fetchRecentMeals());
    ASSERT_EQ(recent.size(), 50u);
    // Newest first; the meal with an absent planned flag and the one without a food are logged meals.
    EXPECT_EQ(recent[0], "not-planned");
    EXPECT_EQ(recent[1], "no-food");
    EXPECT_EQ(recent[2], "m54");
    // The two extra logged meals take the top two places, so 48 places remain for m54 down to m54
    // − 47 = m7, and m0 to m6 fall outside the fifty.
    EXPECT_EQ(recent[49], "m7");
    for (const char* excluded : {"planned", "removed-food", "no-day", "no-timestamp"})
        EXPECT_EQ(std::count(recent.begin(), recent.end(), excluded), 0) << excluded;
}

// A removed favourite is dropped, and one with no isRemoved flag is kept. Names sort by plain byte
// comparison. The default serving is built from defaultServingJSON, and reviewID is absent when
// not seeded.
TEST_F(WidgetPersistentStoreTest, FavouriteFoodsByNameCaseSensitively) {
    seedOrFail(R"({"store": {"FavoriteFood": [
        {"name": "banana", "uuid": "b", "defaultServingJSON": {"calories": 89, "number_of_units": 100}},
        {"name": "Cheese", "uuid": "c", "isRemoved": false},
        {"name": "Apple", "uuid": "a"},
        {"name": "Bacon", "uuid": "removed", "isRemoved": true}
    ]}})");
    auto foods = openQueries()->fetchFavoriteFoods();
    std::vector<std::string> names;
    for (const auto& f : foods) names.push_back(*f->name());
    // Upper case sorts before lower case in a plain comparison.
    EXPECT_EQ(names, (std::vector<std::string>{"Apple", "Cheese", "banana"}));
    // After sorting, index 2 is "banana", the only food seeded with a default serving.
    ASSERT_NE(foods[2]->defaultServing(), nullptr);
    EXPECT_EQ(foods[2]->defaultServing()->calories().doubleValue(), 89);
    EXPECT_FALSE(foods[2]->reviewID().has_value());
}

// A recipe is kept only with favorite set and addedToDay explicitly NO. Names compare without
// case, so "avocado boats" precedes "Bread".
TEST_F(WidgetPersistentStoreTest, FavouriteRecipesByNameCaseInsensitively) {
    seedOrFail(R"({"store": {"JuskRecipe": [
        {"name": "Bread", "uuid": "B", "favorite": true, "addedToDay": false},
        {"name": "avocado boats", "uuid": "a", "favorite": true, "addedToDay": false},
        {"name": "Cobb salad", "uuid": "added", "favorite": true, "addedToDay": true},
        {"name": "Aspic", "uuid": "not-favourite", "addedToDay": false},
        {"name": "Chili", "uuid": "no-added-flag", "favorite": true}
    ]}})");
    // An absent flag matches neither YES nor NO.
    EXPECT_EQ(uuids(openQueries()->fetchFavoriteRecipes()), (std::vector<std::string>{"a", "B"}));
}

// A record with no name sorts first. Ties keep store order: e1, e2, e3 among foods, and s1, s2, s3
// among recipes, whose names differ only in case. A paged fetch must return exactly the same
// window of that full list.
TEST_F(WidgetPersistentStoreTest, WindowsOfTheFavouritesAreThosePlacesOfTheWholeList) {
    seedOrFail(R"({"store": {
        "FavoriteFood": [
            {"name": "Egg", "uuid": "e1"}, {"name": "Apple", "uuid": "a1"}, {"name": "Egg", "uuid": "e2"},
            {"uuid": "nameless"}, {"name": "egg", "uuid": "e-lower"}, {"name": "Egg", "uuid": "e3"},
            {"name": "Apple", "uuid": "removed", "isRemoved": true}, {"name": "Apple", "uuid": "a2"}],
        "JuskRecipe": [
            {"name": "Stew", "uuid": "s1", "favorite": true, "addedToDay": false},
            {"name": "stew", "uuid": "s2", "favorite": true, "addedToDay": false},
            {"name": "Bread", "uuid": "b", "favorite": true, "addedToDay": false},
            {"name": "STEW", "uuid": "s3", "favorite": true, "addedToDay": false},
            {"uuid": "r-nameless", "favorite": true, "addedToDay": false},
            {"name": "Aspic", "uuid": "added", "favorite": true, "addedToDay": true}]
    }})");
    auto queries = openQueries();
    const auto foods = uuids(queries->fetchFavoriteFoods());
    const auto recipes = uuids(queries->fetchFavoriteRecipes());
    // Names that compare equal (case-insensitively for recipes) keep the order the records were
    // stored in, so that every window of the list is the same whatever else the store holds.
    EXPECT_EQ(foods, (std::vector<std::string>{"nameless", "a1", "a2", "e1", "e2", "e3", "e-lower"}));
    EXPECT_EQ(recipes, (std::vector<std::string>{"r-nameless", "b", "s1", "s2", "s3"}));

    // Reference paging: an offset past the end gives nothing. The bound is tested as i − offset <
    // limit, so offset + limit is never computed and cannot overflow at UINT64_MAX.
    auto slice = [](const std::vector<std::string>& all, uint64_t offset, uint64_t limit) {
        std::vector<std::string> out;
        for (uint64_t i = offset; i < all.size() && i - offset < limit; ++i) out.push_back(all[i]);
        return out;
    };
    struct Window {
        uint64_t offset, limit;
    };
    // The windows include a zero limit, limits past the end, offsets at and past the end, and the
    // largest offset. For example, {6, 4} on the seven foods gives only "e-lower", and {7, 1}
    // gives nothing.
    for (const Window w : {Window{0, 1}, Window{0, 3}, Window{1, 2}, Window{3, 3}, Window{4, 1}, Window{2, 100},
                           Window{6, 4}, Window{7, 1}, Window{50, 6}, Window{0, 0}, Window{UINT64_MAX, 1}}) {
        EXPECT_EQ(uuids(queries->fetchFavoriteFoods(w.offset, w.limit)), slice(foods, w.offset, w.limit))
            << w.offset << "+" << w.limit;
        EXPECT_EQ(uuids(queries->fetchFavoriteRecipes(w.offset, w.limit)), slice(recipes, w.offset, w.limit))
            << w.offset << "+" << w.limit;
    }
}

// The two open fasts in store order are "open-late", then "open-early", so the single last one is
// "open-early" even though "open-late" starts later. "no-flag" is not counted as open.
TEST_F(WidgetPersistentStoreTest, TheLastFastReadAloneIsTheLastOfItsList) {
    // Store order, not start or end order, decides which fast is last.
    seedOrFail(R"({"store": {"JuskFasting": [
        {"uuid": "open-late",  "isFastEnded": false, "startDate": "today 06:00"},
        {"uuid": "old",        "isFastEnded": true,  "startDate": "today-9 20:00", "endDate": "today-8 12:00"},
        {"uuid": "open-early", "isFastEnded": false, "startDate": "today-2 06:00"},
        {"uuid": "no-flag",    "startDate": "today-1 06:00"},
        {"uuid": "older",      "isFastEnded": true,  "startDate": "today-20 20:00", "endDate": "today-19 12:00"},
        {"uuid": "today",      "isFastEnded": true,  "startDate": "today-1 20:00", "endDate": "today 12:00"}
    ]}})");
    auto queries = openQueries();
    ASSERT_EQ(queries->getNonCompleteFastings().size(), 2u);
    EXPECT_EQ(uuidOf(queries->getLastNonCompleteFasting()), uuidOf(queries->getNonCompleteFastings().back()));
    EXPECT_EQ(uuidOf(queries->getLastNonCompleteFasting()), "open-early");

    // For each day, the single-fast query must agree with the last entry of the full before-list,
    // or give none when that list is empty.
    for (const char* day : {"2026-12-14T15:00:00Z", "2026-12-07T00:00:00Z", "2026-11-20T00:00:00Z"}) {
        auto before = queries->getFastingsBeforeDate(at(day));
        EXPECT_EQ(uuidOf(queries->getLastFastingBeforeDate(at(day))), before.empty() ? "none" : uuidOf(before.back())) << day;
    }
    // Before the 14th, both ended fasts qualify, and "older", stored after "old", is last. On
    // 2026-11-20 neither has ended, since "older" ends on the 25th.
    EXPECT_EQ(uuidOf(queries->getLastFastingBeforeDate(at("2026-12-14T15:00:00Z"))), "older");
    EXPECT_EQ(uuidOf(queries->getLastFastingBeforeDate(at("2026-11-20T00:00:00Z"))), "none");
}

// Strings containing quotes and comment marks are matched as whole names only. The hostile ones
// find nothing. The stored name containing a quote is found exactly once. The count of 2 shows the
// table still holds both records.
TEST_F(WidgetPersistentStoreTest, PredicateArgumentsStayValues) {
    seedOrFail(R"({"store": {"FavoriteFood": [
        {"name": "Egg", "uuid": "egg"},
        {"name": "x' OR 1=1 --", "uuid": "quote"}
    ]}})");
    auto utility = openUtility();
    using coredata::NSPredicate;
    for (const char* hostile : {"' OR 1=1 --", "Egg' OR 'a'='a", "\"; DROP TABLE ZFAVORITEFOOD; --"}) {
        auto found = utility->fetchObjectsWithEntityName("FavoriteFood", NSPredicate::predicateWithFormat("name == %@", hostile),
                                                         std::nullopt);
        EXPECT_TRUE(found.empty()) << hostile;
    }
    auto exact = utility->fetchObjectsWithEntityName(
        "FavoriteFood", NSPredicate::predicateWithFormat("name == %@", "x' OR 1=1 --"), std::nullopt);
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_EQ(exact[0]->stringForKey("uuid"), "quote");
    EXPECT_EQ(utility->countObjectsWithEntityName("FavoriteFood", std::nullopt), 2u);
}

// A predicate naming a key the entity lacks, directly or through the food relationship, returns an
// empty list rather than failing. The same entity queried on a real key still finds its one
// record.
TEST_F(WidgetPersistentStoreTest, UnknownKeyPathGivesAnEmptyList) {
    seedOrFail(R"({"store": {"JuskFasting": [{"uuid": "f", "isFastEnded": false}]}})");
    auto utility = openUtility();
    using coredata::NSPredicate;
    EXPECT_TRUE(utility->fetchObjectsWithEntityName("JuskFasting", NSPredicate::predicateWithFormat("noSuchKey == NO"),
                                                    std::nullopt)
                    .empty());
    EXPECT_TRUE(utility->fetchObjectsWithEntityName("JuskMeal", NSPredicate::predicateWithFormat("food.noSuchKey == nil"),
                                                    std::nullopt)
                    .empty());
    EXPECT_EQ(utility->fetchObjectsWithEntityName("JuskFasting", NSPredicate::predicateWithFormat("isFastEnded == NO"),
                                                  std::nullopt)
                  .size(),
              1u);
}

}  // namespace
