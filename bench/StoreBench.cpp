// The widget queries and opening the store, on a one-month and a five-year store of the host app.
//
// The stores are generated on first use into bench-stores/ beside this program, through the store's
// own insert and save operations: the five-year store holds 1,826 days with 30 meals each, 1,800
// fasts, 500 favourite foods and 300 recipes (with their ingredients); the one-month store holds the
// last 31 days, 31 fasts and the same favourites and recipes, so that only the diary grows between
// the two. The present is fixed (2026-12-14 12:00 UTC) so that every run asks the same questions.
// Opening is measured twice: for writing, as the host app opens the stores, and for reading only,
// as the widget extension does (".../read-only"); the single queries run on a store opened for
// writing.
#include <benchmark/benchmark.h>

#include "store/DatastoreUtility.h"
#include "store/WidgetPersistentStore.h"

#include "platform/coredata/StoreSettings.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSFileManager.h"
#include "tests/support/ScopedEnvironment.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using foundation::NSDate;
using foundation::NSNumber;

namespace {

const NSDate kNow = *NSDate::fromISO8601("2026-12-14T12:00:00Z");

struct StoreShape {
    const char* name;
    int days;
    int fasts;
    int favourites;
    int recipes;
};
constexpr StoreShape kOneMonth{"one-month", 31, 31, 500, 300};
constexpr StoreShape kFiveYears{"five-year", 1826, 1800, 500, 300};
constexpr int kMealsPerDay = 30;

std::string servingJSON(std::mt19937& rng, int id) {
    std::uniform_real_distribution<double> amount(0.0, 40.0);
    char text[512];
    std::snprintf(text, sizeof text,
                  R"({"serving_id":%d,"serving_description":"1 portion","measurement_description":"portion",)"
                  R"("number_of_units":1,"metric_serving_amount":%.1f,"metric_serving_unit":"g","calories":%.1f,)"
                  R"("carbohydrate":%.1f,"fiber":%.1f,"protein":%.1f,"fat":%.1f,"sugar":%.1f,"sodium":%.1f})",
                  id, amount(rng) * 5, amount(rng) * 10, amount(rng), amount(rng) / 8, amount(rng), amount(rng),
                  amount(rng) / 4, amount(rng) * 3);
    return text;
}

const char* const kWords[] = {"almond", "Bacon", "cheddar", "Avocado", "egg", "Salmon", "spinach", "Walnut",
                              "cream", "Olive", "butter", "Chicken", "kale", "Tuna", "yogurt", "Pecan"};

void set(const coredata::NSManagedObjectPtr& o, const char* key, double v) {
    o->setNumber(key, NSNumber::withDouble(v));
}
void setInt(const coredata::NSManagedObjectPtr& o, const char* key, int64_t v) {
    o->setNumber(key, NSNumber::withInteger(v));
}
void setBool(const coredata::NSManagedObjectPtr& o, const char* key, bool v) {
    o->setNumber(key, NSNumber::withBool(v));
}
std::string foodName(int i) {
    return std::string(kWords[i % 16]) + " " + kWords[(i / 16) % 16] + " " + std::to_string(i);
}

// The foods the meals, recipes and favourites are made of; one in 97 removed.
std::vector<coredata::NSManagedObjectPtr> insertFoods(DatastoreUtility& utility, std::mt19937& rng) {
    std::vector<coredata::NSManagedObjectPtr> foods;
    for (int i = 0; i < 2000; ++i) {
        foods.push_back(utility.insertNewObjectWithEntityName("JuskFood", [&](const auto& o) {
            o->setString("name", foodName(i));
            o->setString("uuid", "F-" + std::to_string(i));
            setInt(o, "identifier", 100000 + i);
            o->setString("defaultServingJSON", servingJSON(rng, i));
            if (i % 97 == 0) setBool(o, "isRemoved", true);
        }));
    }
    return foods;
}

void insertFavourites(DatastoreUtility& utility, std::mt19937& rng, int count) {
    for (int i = 0; i < count; ++i) {
        utility.insertNewObjectWithEntityName("FavoriteFood", [&](const auto& o) {
            o->setString("name", foodName(i * 7));
            o->setString("uuid", "FF-" + std::to_string(i));
            setInt(o, "identifier", 100000 + i);
            o->setString("type", i % 25 == 0 ? "My meal" : "Generic");
            o->setString("foodDescription", "Per 100g - Calories: 52kcal | Fat: 0.17g | Carbs: 13.81g | Protein: 0.26g");
            o->setString("defaultServingJSON", servingJSON(rng, i));
            std::string servings = "[";  // appended in order: "[" + text trips g++ 12's -Wrestrict
            for (int k = 0; k < 3; ++k) {
                if (k) servings += ',';
                servings += servingJSON(rng, i + k);
            }
            servings += ']';
            o->setString("servingsJSON", servings);
            if (i % 20 == 0) setBool(o, "isRemoved", true);
        });
    }
}

// Recipes of four ingredients each.
void insertRecipes(DatastoreUtility& utility, std::mt19937& rng, int count,
                   const std::vector<coredata::NSManagedObjectPtr>& foods) {
    for (int i = 0; i < count; ++i) {
        auto recipe = utility.insertNewObjectWithEntityName("JuskRecipe", [&](const auto& o) {
            o->setString("name", foodName(i * 5));
            o->setString("uuid", "R-" + std::to_string(i));
            setBool(o, "favorite", i % 3 == 0);
            setBool(o, "addedToDay", i % 10 == 0);
            set(o, "portionCount", 4);
        });
        for (int k = 0; k < 4; ++k) {
            utility.insertNewObjectWithEntityName("JuskMeal", [&](const auto& o) {
                o->setObject("recipe", recipe);
                o->setObject("food", foods[(i * 4 + k) % foods.size()]);
                set(o, "servingQuantity", 1 + k);
                o->setString("chosenServingJSON", servingJSON(rng, k));
            });
        }
    }
}

// The diary: `days` days up to `today`, kMealsPerDay meals each, saved every 30 days.
void insertDays(DatastoreUtility& utility, std::mt19937& rng, int days, const NSDate& today,
                const std::vector<coredata::NSManagedObjectPtr>& foods) {
    auto calendar = foundation::NSCalendar::currentCalendar();
    std::uniform_int_distribution<int> pick(0, static_cast<int>(foods.size()) - 1);
    for (int d = days - 1; d >= 0; --d) {
        const NSDate dayDate = *calendar.dateByAddingUnit(foundation::NSCalendarUnitDay, -d, today);
        auto day = utility.insertNewObjectWithEntityName("JuskDay", [&](const auto& o) {
            o->setDate("date", dayDate);
            set(o, "currentCalories", 1500 + d % 400);
            set(o, "currentNetCarbs", 15 + d % 12);
            set(o, "currentProteins", 80 + d % 30);
            set(o, "currentFat", 120 + d % 40);
            set(o, "currentWater", 1500 + d % 1000);
        });
        for (int m = 0; m < kMealsPerDay; ++m) {
            utility.insertNewObjectWithEntityName("JuskMeal", [&](const auto& o) {
                o->setObject("juskDay", day);
                o->setObject("food", foods[pick(rng)]);
                o->setDate("timestamp", dayDate.dateByAddingTimeInterval(6 * 3600 + m * 1500));
                setInt(o, "dailyBreakdown", 1 + m * 4 / kMealsPerDay);
                setInt(o, "indexInDay", m);
                set(o, "servingQuantity", 1 + m % 3);
                o->setString("chosenServingJSON", servingJSON(rng, m));
                if (m == kMealsPerDay - 1) setBool(o, "isPlanned", true);
                else if (m % 2) setBool(o, "isPlanned", false);
            });
        }
        if (d % 30 == 0) utility.saveContext();
    }
}

void insertFasts(DatastoreUtility& utility, int fasts, const NSDate& today) {
    for (int f = fasts - 1; f >= 0; --f) {
        // One 16-hour fast an evening, the latest still running.
        const NSDate start = today.dateByAddingTimeInterval(-86400.0 * f - 4 * 3600);
        utility.insertNewObjectWithEntityName("JuskFasting", [&](const auto& o) {
            o->setDate("startDate", start);
            o->setDate("endDate", start.dateByAddingTimeInterval(16 * 3600));
            set(o, "fastGoal", 16);
            setBool(o, "isFastEnded", f != 0);
            setBool(o, "isFastTrackingEnded", f != 0);
            o->setString("uuid", "X-" + std::to_string(f));
        });
    }
}

// Writes the store of `shape` into `dir` (an app group container) through the store's operations.
void generate(const StoreShape& shape, const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    testsupport::ScopedEnvironment environment;
    // The stores are written here, whatever mode the benchmark that asked for them reads in.
    environment->setSetting(coredata::StoreSettings{.opensExistingStoresForReadingOnly = false});
    foundation::NSFileManager::defaultManager().setContainerOverride(dir);
    auto utility = DatastoreUtility::initInMemoryStore(false);
    std::mt19937 rng(20261214);
    const NSDate today = foundation::NSCalendar::currentCalendar().startOfDayForDate(kNow);

    const auto foods = insertFoods(*utility, rng);
    insertFavourites(*utility, rng, shape.favourites);
    insertRecipes(*utility, rng, shape.recipes, foods);
    utility->saveContext();
    insertDays(*utility, rng, shape.days, today, foods);
    insertFasts(*utility, shape.fasts, today);
    utility->saveContext();
    // A store that did not take the records must not be kept as generated: every later run would
    // measure an empty or missing store.
    if (utility->countObjectsWithEntityName("JuskDay", std::nullopt) != static_cast<uint64_t>(shape.days)) {
        std::fprintf(stderr, "StoreBench: the %s store was not written in %s\n", shape.name, dir.c_str());
        std::exit(1);
    }
}

std::filesystem::path storeDir(const StoreShape& shape) {
    const auto dir = foundation::NSBundle::mainBundle()->bundlePath() / "bench-stores" / shape.name;
    if (!std::filesystem::exists(dir / "complete")) {
        std::filesystem::remove_all(dir);
        generate(shape, dir);
        std::ofstream(dir / "complete") << "generated\n";
    }
    return dir;
}

// `readOnly`: open the stores as the widget extension does, only to read them (the host app and
// the store's own default open them for writing).
void useStore(const StoreShape& shape, bool readOnly = false) {
    const auto dir = storeDir(shape);
    foundation::Environment environment = foundation::Environment::current();
    environment.setSetting(coredata::StoreSettings{.opensExistingStoresForReadingOnly = readOnly});
    environment.setTimeZoneName("UTC");
    environment.setFixedNow(kNow);
    environment.setContainerOverride(dir);
    foundation::Environment::install(std::move(environment));
}

std::shared_ptr<WidgetPersistentStore> openStore() {
    auto store = WidgetPersistentStore::initPersistentService(DatastoreUtility::initInMemoryStore(false));
    // Opening ends when both stores are added (fetches wait for that).
    store->datastoreUtility()->countObjectsWithEntityName("JuskDay", std::nullopt);
    return store;
}

// The seven queries as the widgets ask them in one request.
size_t runQueries(const WidgetPersistentStore& store) {
    const NSDate today = foundation::NSCalendar::currentCalendar().startOfDayForDate(kNow);
    size_t n = store.getDayWithDate(today) ? 1 : 0;
    n += store.getNonCompleteFastings().size();
    n += store.getFastingsForDate(kNow).size();
    n += store.getFastingsBeforeDate(kNow).size();
    n += store.fetchRecentMeals().size();
    n += store.fetchFavoriteFoods().size();
    n += store.fetchFavoriteRecipes().size();
    return n;
}

void BM_Open(benchmark::State& state, StoreShape shape, bool readOnly) {
    useStore(shape, readOnly);
    for (auto _ : state) benchmark::DoNotOptimize(openStore());
}

void BM_OpenAndAllQueries(benchmark::State& state, StoreShape shape, bool readOnly) {
    useStore(shape, readOnly);
    for (auto _ : state) benchmark::DoNotOptimize(runQueries(*openStore()));
}

// The same without closing the store inside the measured time: the extension answers and exits
// without closing its shared store.
void BM_OpenAndAllQueriesLeftOpen(benchmark::State& state, StoreShape shape, bool readOnly) {
    useStore(shape, readOnly);
    for (auto _ : state) {
        auto store = openStore();
        benchmark::DoNotOptimize(runQueries(*store));
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}

template <class Query>
void BM_Query(benchmark::State& state, StoreShape shape, Query query) {
    useStore(shape);
    auto store = openStore();
    size_t answers = 0;
    for (auto _ : state) {
        answers = query(*store);
        benchmark::DoNotOptimize(answers);
    }
    state.counters["answers"] = static_cast<double>(answers);
    // The time per record answered: a query whose answer grows with the store (the fasts before
    // today) shows here that each record costs no more on the larger store.
    state.counters["per_answer"] = benchmark::Counter(static_cast<double>(answers),
                                                      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

size_t day(const WidgetPersistentStore& s) {
    return s.getDayWithDate(foundation::NSCalendar::currentCalendar().startOfDayForDate(kNow)) ? 1 : 0;
}
size_t openFasts(const WidgetPersistentStore& s) { return s.getNonCompleteFastings().size(); }
size_t fastsOfToday(const WidgetPersistentStore& s) { return s.getFastingsForDate(kNow).size(); }
size_t fastsBeforeToday(const WidgetPersistentStore& s) { return s.getFastingsBeforeDate(kNow).size(); }
size_t recentMeals(const WidgetPersistentStore& s) { return s.fetchRecentMeals().size(); }
size_t favouriteFoods(const WidgetPersistentStore& s) { return s.fetchFavoriteFoods().size(); }
size_t favouriteRecipes(const WidgetPersistentStore& s) { return s.fetchFavoriteRecipes().size(); }

void registerAll() {
    for (const auto& shape : {kOneMonth, kFiveYears}) {
        const std::string suffix = std::string("/") + shape.name;
        for (bool readOnly : {false, true}) {
            const std::string mode = suffix + (readOnly ? "/read-only" : "");
            benchmark::RegisterBenchmark(("Open" + mode).c_str(), BM_Open, shape, readOnly)->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("OpenAndAllQueries" + mode).c_str(), BM_OpenAndAllQueries, shape, readOnly)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("OpenAndAllQueriesLeftOpen" + mode).c_str(), BM_OpenAndAllQueriesLeftOpen, shape,
                                         readOnly)
                ->Unit(benchmark::kMicrosecond);
        }
        const std::pair<const char*, size_t (*)(const WidgetPersistentStore&)> queries[] = {
            {"getDayWithDate", day},
            {"getNonCompleteFastings", openFasts},
            {"getFastingsForDate", fastsOfToday},
            {"getFastingsBeforeDate", fastsBeforeToday},
            {"fetchRecentMeals", recentMeals},
            {"fetchFavoriteFoods", favouriteFoods},
            {"fetchFavoriteRecipes", favouriteRecipes},
        };
        for (const auto& [name, query] : queries)
            benchmark::RegisterBenchmark((std::string(name) + suffix).c_str(), BM_Query<decltype(query)>, shape, query)
                ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
