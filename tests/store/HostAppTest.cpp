// host-app seed, run as a program against a fresh container: what it writes (the store in the
// object store's own layout, the defaults suite, Settings.plist) and what it refuses.
#include "tests/store/StoreTestSupport.h"

#include "store/JuskDay.h"
#include "store/JuskMeal.h"
#include "store/JuskRecipe.h"

#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/PropertyList.h"

#include <sqlite3.h>

#include <fstream>
#include <sstream>

using foundation::NSDate;
using foundation::PropertyList;

namespace {

// Answers of a query on a store file, one row per element, columns joined by "|".
std::vector<std::string> query(const std::filesystem::path& file, const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    // Failure to open yields a single "cannot open" row, so an assertion on the rows fails
    // visibly. Opening read-only means a query cannot change what the seed wrote.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return {"cannot open"};
    sqlite3_stmt* st = nullptr;
    // A statement that does not prepare, such as an unknown table or bad SQL, becomes one "error:
    // ..." row carrying SQLite's message, which then shows in the failed comparison.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string row;
            // Every value is read as text, so integers print as digits, reals as SQLite renders
            // them (1712.0) and a NULL column as the word NULL. Whole rows can then be compared as
            // strings like "3|...|1".
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                if (c) row += "|";
                const auto* text = sqlite3_column_text(st, c);
                row += text ? reinterpret_cast<const char*>(text) : "NULL";
            }
            rows.push_back(row);
        }
    } else {
        rows.push_back(std::string("error: ") + sqlite3_errmsg(db));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// Reads a whole file into a string; used for the sample container description and for the
// command-line log.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Converts ISO 8601 text to seconds since the reference date, the unit the store keeps dates in;
// the text must parse, since the result is dereferenced.
double seconds(const char* iso) { return NSDate::fromISO8601(iso)->timeIntervalSinceReferenceDate(); }

class HostAppTest : public storetest::ContainerTest {};

// Seeds the sample description with now fixed at 09:30 UTC in Berlin. It checks the raw file
// layout with SQL, then reads the data back through the app's own queries.
TEST_F(HostAppTest, SampleContainerInTheStoresOwnLayout) {
    auto run = seed(readFile(std::string(JUSK_SOURCE_DIR) + "/examples/sample-container.json"), "2026-12-14T09:30:00Z",
                    "Europe/Berlin");
    ASSERT_EQ(run.status, 0) << run.output;
    // The synced store and the local store are separate files in the documents folder, and both
    // must exist after a seed.
    const auto cloud = documents() / "Jusk.sqlite";
    ASSERT_TRUE(std::filesystem::exists(cloud));
    ASSERT_TRUE(std::filesystem::exists(documents() / "JuskLocal.sqlite"));

    const auto tables = query(cloud, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    for (const char* table : {"ZJUSKDAY", "ZJUSKMEAL", "ZJUSKFASTING", "ZFAVORITEFOOD", "ZJUSKRECIPE", "Z_PRIMARYKEY", "Z_METADATA"})
        EXPECT_NE(std::find(tables.begin(), tables.end(), table), tables.end()) << table;
    // The image-data entity belongs only to the local file, so its table must not appear in the
    // synced one.
    EXPECT_EQ(std::find(tables.begin(), tables.end(), "ZFOODIMAGEDATA"), tables.end()) << "image cache is local only";
    EXPECT_EQ(query(cloud, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});

    // Entities numbered from 1 in the model's order, each with its last primary key.
    const auto entities = query(cloud, "SELECT Z_ENT, Z_NAME, Z_MAX FROM Z_PRIMARYKEY ORDER BY Z_ENT");
    // Z_MAX is the highest primary key handed out per entity, 6 for FavoriteFood. Entity numbers
    // follow the model's order, so FavoriteFood is 1, JuskDay 3 and JuskMeal 8.
    ASSERT_GE(entities.size(), 13u);
    EXPECT_EQ(entities[0], "1|FavoriteFood|6");
    EXPECT_NE(std::find(entities.begin(), entities.end(), "3|JuskDay|2"), entities.end());
    EXPECT_NE(std::find(entities.begin(), entities.end(), "8|JuskMeal|19"), entities.end());
    // Z_METADATA must hold exactly one row.
    EXPECT_EQ(query(cloud, "SELECT count(*) FROM Z_METADATA"), std::vector<std::string>{"1"});

    // Days at local midnight, as seconds since 2001; the day row points at its weigh-in.
    std::ostringstream yesterday, today;
    // Precision 17 keeps every significant digit of the double, so a date off by a fraction of a
    // second cannot print the same as the expected value.
    yesterday.precision(17), today.precision(17);
    // Berlin is one hour ahead of UTC in winter, so local midnight falls at 23:00 UTC of the
    // previous day.
    yesterday << seconds("2026-12-12T23:00:00Z");
    today << seconds("2026-12-13T23:00:00Z");
    // Each day row carries entity number 3, its date as seconds and its current calories as a
    // real. ZWEIGHT holds the primary key of the weigh-in it points to.
    EXPECT_EQ(query(cloud, "SELECT Z_ENT, ZDATE, ZCURRENTCALORIES, ZWEIGHT FROM ZJUSKDAY ORDER BY Z_PK"),
              (std::vector<std::string>{"3|" + yesterday.str() + "|1712.0|1", "3|" + today.str() + "|1386.0|1"}));
    const auto columns = query(cloud, "SELECT name || ' ' || type FROM pragma_table_info('ZJUSKMEAL')");
    for (const char* column : {"Z_PK INTEGER", "Z_ENT INTEGER", "Z_OPT INTEGER", "ZTIMESTAMP TIMESTAMP",
                               "ZSERVINGQUANTITY FLOAT", "ZCHOSENSERVINGJSON VARCHAR", "ZJUSKDAY INTEGER", "ZISPLANNED INTEGER"})
        EXPECT_NE(std::find(columns.begin(), columns.end(), column), columns.end()) << column;

    // What the widgets will read from it.
    auto queries = openQueries();
    // The day is looked up by the same instant as the later day row, Berlin midnight expressed in
    // UTC.
    auto day = queries->getDayWithDate(NSDate::fromISO8601("2026-12-13T23:00:00Z"));
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->meals().size(), 11u);
    EXPECT_EQ(day->exercises().size(), 2u);
    EXPECT_EQ(day->water().size(), 4u);
    // These counts follow from the contents of examples/sample-container.json, so they move with
    // that file.
    EXPECT_EQ(queries->fetchRecentMeals().size(), 12u);
    EXPECT_EQ(queries->getNonCompleteFastings().size(), 1u);
    EXPECT_EQ(queries->fetchFavoriteFoods().size(), 5u);
    EXPECT_EQ(queries->fetchFavoriteRecipes().size(), 2u);
}

// Settings and defaults keep their JSON kinds: integers stay integers and fractions become reals.
// Strings stay strings, date objects become dates, and lists and objects become arrays and
// dictionaries.
TEST_F(HostAppTest, SettingsAndDefaultsKeepTheDescribedKinds) {
    seedOrFail(R"({
        "settings": {"goalCalories": 1800, "goalNetCarbs": 25.5, "name": "Alex", "weightInDate": {"date": "today-3 08:00"},
                     "activity": "three", "dislikedFoods": [1, 3], "custom": {"nested": [true, 2]}},
        "defaults": {"calculatorfinish": true, "last_water_serving": 1, "kCaloriesGoal": 1650.5, "kJuskDay": {"date": "today"},
                     "custom_language_code": "de", "kJuskWaterWidget": 1}
    })");
    auto settings = foundation::PropertyListSerialization::readFile(container.path() / "Settings.plist");
    ASSERT_TRUE(settings);
    const auto& s = *settings.value;
    // PropertyList equality tells int64 from real, so 1800 must come back as an integer, not
    // 1800.0.
    EXPECT_EQ(*s.objectForKey("goalCalories"), PropertyList(int64_t{1800}));
    EXPECT_EQ(*s.objectForKey("goalNetCarbs"), PropertyList(25.5));
    EXPECT_EQ(*s.objectForKey("name"), PropertyList("Alex"));
    // The form "today-3 08:00" resolves to 08:00 three days before the seed's now.
    EXPECT_EQ(s.objectForKey("weightInDate")->asDate(), NSDate::fromISO8601("2026-12-11T08:00:00Z"));
    EXPECT_EQ(*s.objectForKey("activity"), PropertyList("three"));
    EXPECT_EQ(*s.objectForKey("dislikedFoods"), PropertyList(PropertyList::Array{int64_t{1}, int64_t{3}}));
    EXPECT_TRUE(s.objectForKey("custom")->isDictionary());
    // Keys the description leaves out come from a save of the settings object.
    ASSERT_NE(s.objectForKey("goalWater"), nullptr);
    // goalWater is absent from the description; its 2000 comes from saving the settings object,
    // which writes the keys the description leaves out.
    EXPECT_EQ(s.objectForKey("goalWater")->asReal(), 2000.0);

    // The defaults are read back through the same suite name the host app writes to.
    foundation::NSUserDefaults defaults("group.com.quorvane.tracker");
    EXPECT_EQ(*defaults.objectForKey("calculatorfinish"), PropertyList(true));
    EXPECT_EQ(*defaults.objectForKey("last_water_serving"), PropertyList(int64_t{1}));
    EXPECT_EQ(defaults.objectForKey("kCaloriesGoal")->asReal(), 1650.5);
    // The form {"date": "today"} is stored as a date at the start of the seed's day, not as the
    // text "today".
    EXPECT_EQ(defaults.objectForKey("kJuskDay")->asDate(), NSDate::fromISO8601("2026-12-14T00:00:00Z"));
    EXPECT_EQ(*defaults.objectForKey("custom_language_code"), PropertyList("de"));
    EXPECT_EQ(*defaults.objectForKey("kJuskWaterWidget"), PropertyList(int64_t{1}));
}

// Now is fixed at 09:30 UTC in New York, five hours behind UTC in winter, so each form's expected
// UTC instant can be traced by hand.
TEST_F(HostAppTest, DateForms) {
    auto run = seed(R"({"store": {"JuskFasting": [
        {"uuid": "now", "startDate": "now"},
        {"uuid": "now-90m", "startDate": "now-90m"},
        {"uuid": "now+2h", "startDate": "now+2h"},
        {"uuid": "now-30s", "startDate": "now-30s"},
        {"uuid": "now-1d", "startDate": "now-1d"},
        {"uuid": "today", "startDate": "today"},
        {"uuid": "today+1 06:45", "startDate": "today+1 06:45"},
        {"uuid": "today-2 23:59:59", "startDate": "today-2 23:59:59"},
        {"uuid": "offset", "startDate": "2026-12-01T08:00:00+02:00"}
    ]}})",
                    "2026-12-14T09:30:00Z", "America/New_York");
    ASSERT_EQ(run.status, 0) << run.output;
    // "now-90m" is 09:30 − 1:30 = 08:00 UTC, and "today" is local midnight, 05:00 UTC. "today+1
    // 06:45" is 06:45 local tomorrow, 11:45 UTC, and "today-2 23:59:59" is 04:59:59 UTC the
    // following day. An explicit +02:00 offset ignores the zone, so 08:00 becomes 06:00 UTC.
    const std::pair<const char*, const char*> expected[] = {
        {"now", "2026-12-14T09:30:00Z"},           {"now-90m", "2026-12-14T08:00:00Z"},
        {"now+2h", "2026-12-14T11:30:00Z"},        {"now-30s", "2026-12-14T09:29:30Z"},
        {"now-1d", "2026-12-13T09:30:00Z"},        {"today", "2026-12-14T05:00:00Z"},
        {"today+1 06:45", "2026-12-15T11:45:00Z"}, {"today-2 23:59:59", "2026-12-13T04:59:59Z"},
        {"offset", "2026-12-01T06:00:00Z"},
    };
    auto utility = openUtility();
    // The expected table is matched by index, so this relies on the fetch returning the fastings
    // in insertion order.
    auto fasts = utility->fetchObjectsWithEntityName("JuskFasting", std::nullopt, std::nullopt);
    ASSERT_EQ(fasts.size(), std::size(expected));
    for (size_t i = 0; i < fasts.size(); ++i) {
        EXPECT_EQ(fasts[i]->stringForKey("uuid"), expected[i].first);
        EXPECT_EQ(fasts[i]->dateForKey("startDate"), NSDate::fromISO8601(expected[i].second)) << expected[i].first;
    }
}

// Checks how serving texts are stored and that refs become relationships seen from both ends.
TEST_F(HostAppTest, ServingTextsAndRelationships) {
    seedOrFail(R"({"store": {
        "JuskRecipe": [{"ref": "r", "name": "Omelette", "ingredients": ["m1", "m2"]}],
        "JuskFood": [{"ref": "f", "servingsJSON": [{"calories": 72, "measurement_description": "egg"}],
                      "defaultServingJSON": "{ \"calories\" : 72 }"}],
        "JuskMeal": [{"ref": "m1", "food": "f", "servingQuantity": 1, "chosenServingJSON": {"number_of_units": 1, "calories": 72}},
                     {"ref": "m2", "food": "f"}]
    }})");
    auto utility = openUtility();
    auto foods = utility->fetchObjectsWithEntityName("JuskFood", std::nullopt, std::nullopt);
    ASSERT_EQ(foods.size(), 1u);
    // A serving list given as JSON is stored as compact JSON text without spaces, while one given
    // as a string keeps its bytes and spacing.
    EXPECT_EQ(foods[0]->stringForKey("servingsJSON"), R"([{"calories":72,"measurement_description":"egg"}])");
    EXPECT_EQ(foods[0]->stringForKey("defaultServingJSON"), "{ \"calories\" : 72 }");
    auto recipes = utility->fetchObjectsWithEntityName("JuskRecipe", std::nullopt, std::nullopt);
    ASSERT_EQ(recipes.size(), 1u);
    auto recipe = std::dynamic_pointer_cast<JuskRecipe>(recipes[0]);
    ASSERT_EQ(recipe->ingredients().size(), 2u);
    for (const auto& meal : recipe->ingredients()) {
        // Each ingredient must reach the recipe through the inverse relationship and have its food
        // ref resolved, including the meal that gave no quantity.
        EXPECT_EQ(meal->recipe(), recipe);
        EXPECT_NE(meal->food(), nullptr);
    }
    EXPECT_EQ(recipe->calories().doubleValue(), 72.0);  // the second meal has no quantity
}

// Each bad store comes with otherwise valid settings and defaults, so an empty container
// afterwards shows the whole description is checked before anything is written.
TEST_F(HostAppTest, InvalidDescriptionsAreRefusedAndWriteNothing) {
    const std::string valid = R"("settings": {"goalCalories": 1800}, "defaults": {"calculatorfinish": true})";
    struct Case {
        std::string store;
        std::string message;
    };
    const Case cases[] = {
        {R"({"JuskDay": [{"date": "today", "calories": 1}]})", R"(store.JuskDay[0]: attribute "calories": the entity JuskDay has no such attribute)"},
        {R"({"JuskMeal": [{}, {"ref": "m", "servingQuantity": "two"}]})", R"(store.JuskMeal[1] (ref "m"): attribute "servingQuantity": expected a number)"},
        {R"({"JuskMeal": [{"juskDay": "nope"}]})", R"(store.JuskMeal[0]: attribute "juskDay": no record has the ref "nope")"},
        {R"({"JuskFood": [{"ref": "f"}], "JuskMeal": [{"juskDay": "f"}]})", R"(attribute "juskDay": "f" is a JuskFood, not a JuskDay)"},
        {R"({"JuskDay": [{"date": "tomorrow"}]})", R"(store.JuskDay[0]: attribute "date": "tomorrow" is not a date)"},
        {R"({"JuskDay": [{"date": "2026-12-14T08:00:00"}]})", R"(attribute "date": "2026-12-14T08:00:00" is not a date)"},
        {R"({"JuskDays": []})", R"(store: the model has no entity "JuskDays")"},
        {R"({"JuskDay": [{"ref": "d"}, {"ref": "d"}]})", R"(store.JuskDay[1] (ref "d"): attribute "ref": "d" is used twice)"},
        {R"({"JuskDay": [{"ref": "d", "meals": "m"}], "JuskMeal": [{"ref": "m"}]})", R"(attribute "meals": a to-many relationship takes a list of refs)"},
        {R"({"JuskMeal": [{"dailyBreakdown": 70000}]})", R"(store.JuskMeal[0]: attribute "dailyBreakdown": 70000 does not fit the attribute)"},
        {R"({"JuskFasting": [{"isFastEnded": 1}]})", R"(store.JuskFasting[0]: attribute "isFastEnded": expected true or false)"},
        {R"({"JuskDay": {"date": "today"}})", R"(store.JuskDay: must be a list of records)"},
    };
    // Exit status 1 marks a refused description. The message names the path of the offending
    // record, with its ref when it has one, as in store.JuskMeal[1] (ref "m").
    for (const auto& c : cases) {
        auto run = seed("{" + valid + R"(, "store": )" + c.store + "}");
        EXPECT_EQ(run.status, 1) << c.store;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_TRUE(std::filesystem::is_empty(container.path())) << c.store;
    }
    // Text that does not parse is refused with "not JSON" in the output.
    auto syntax = seed(R"({"store": {"JuskDay": [}})");
    EXPECT_EQ(syntax.status, 1);
    EXPECT_NE(syntax.output.find("not JSON"), std::string::npos) << syntax.output;
    // null has no property-list form, so a null setting is refused as well, again leaving the
    // container empty.
    auto nullSetting = seed(R"({"settings": {"name": null}})");
    EXPECT_EQ(nullSetting.status, 1);
    EXPECT_NE(nullSetting.output.find("settings.name: null cannot be stored"), std::string::npos) << nullSetting.output;
    EXPECT_TRUE(std::filesystem::is_empty(container.path()));
}

// Runs the host-app binary through the shell for each bad command line. Such mistakes must exit
// with status 2 and name the verb or option at fault.
TEST_F(HostAppTest, CommandLineMistakesNameTheOption) {
    // Single quotes keep the binary path a single shell word even if the build directory contains
    // spaces.
    const std::string program = std::string("'") + JUSK_BINARY_DIR + "/host-app'";
    const std::pair<std::string, std::string> cases[] = {
        {"", "a verb is required"},
        {" plant", "unknown verb"},
        {" seed --from x.json", "--container"},
        {" seed --container /tmp/x", "--from"},
        {" seed --container /tmp/x --from x.json --tz Mars/Olympus", "--tz"},
        {" seed --container /tmp/x --from x.json --now yesterday", "--now"},
        {" seed --container /tmp/x --from x.json --color red", "--color"},
        {" seed --container", "--container"},
    };
    for (const auto& [args, option] : cases) {
        const auto log = scratch / "cli.log";
        // Both stdout and stderr go to one log file, so the message is found wherever the program
        // writes it.
        const int raw = std::system((program + args + " >'" + log.string() + "' 2>&1").c_str());
        // std::system returns a wait status; a run killed by a signal yields −1 here, which never
        // equals 2.
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2) << args;
        EXPECT_NE(readFile(log).find(option), std::string::npos) << args << ": " << readFile(log);
    }
}

}  // namespace
