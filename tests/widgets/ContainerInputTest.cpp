// Containers whose contents the host app did not mean: names that are not valid UTF-8 in the store
// or in serving JSON, settings or defaults files that are FIFOs or links to a device, rows and
// entity numbers that fit no entity, and schema objects that are not tables. The extension answers
// with valid UTF-8 JSON and draws, or falls back to the defaults; it never hangs or aborts.
#include "ExtensionHarness.h"

#include "platform/foundation/TextEncoding.h"
#include "tests/support/TempDir.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>
#include <set>

namespace {

using harness::json;

const std::string kReplacement = "\xEF\xBF\xBD";

class ContainerInputTest : public harness::ExtensionTest {
protected:
    // Runs `sql` on every store file of the container (or only on the one named); returns how many
    // rows changed in all.
    int changeStores(const std::filesystem::path& container, const std::string& sql, const char* only = nullptr) {
        int changed = 0;
        for (const char* name : {"Jusk.sqlite", "JuskLocal.sqlite"}) {
            if (only && std::string(only) != name) continue;
            const auto file = container / "Documents" / name;
            if (!std::filesystem::exists(file)) continue;
            sqlite3* db = nullptr;
            EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
            // A store without the table (the other configuration) just changes nothing.
            if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) changed += sqlite3_changes(db);
            sqlite3_close(db);
        }
        return changed;
    }
};

std::vector<std::string> names(const json& rows) {
    std::vector<std::string> n;
    for (const auto& r : rows) n.push_back(r["name"]);
    return n;
}

TEST_F(ContainerInputTest, FavouritesNamedWithInvalidTextAreAnsweredAndDrawn) {
    auto d = harness::baseDescription();
    d["store"]["JuskFood"] = {{{"ref", "x"}, {"name", "Ingredient"}, {"uuid", "F-x"}, {"identifier", 1}}};
    d["store"]["JuskRecipe"] = json::array();
    for (const char* uuid : {"R-1", "R-2", "R-3"}) {
        d["store"]["JuskRecipe"].push_back({{"ref", uuid}, {"name", "placeholder"}, {"uuid", uuid}, {"favorite", true},
                                            {"addedToDay", false}});
        d["store"]["JuskMeal"].push_back({{"recipe", uuid}, {"food", "x"}, {"servingQuantity", 1},
                                          {"chosenServingJSON", {{"calories", 100}, {"number_of_units", 1}}}});
    }
    // Serving texts as the store keeps them: escaped surrogates without their partner.
    d["store"]["FavoriteFood"] = {
        {{"name", "Cheese"}, {"uuid", "FAV-1"},
         {"defaultServingJSON",
          R"({"calories": 110, "number_of_units": 1, "measurement_description": "slice\ud800", "serving_description": "\udc00"})"}}};
    auto container = seed(d);

    // Names written by something other than this host app, straight into the store.
    struct Name {
        const char* uuid;
        const char* bytes;  // hex
        std::string shown;
    };
    const Name bad[] = {
        {"R-1", "E29C", kReplacement},                                         // a truncated sequence
        {"R-2", "4142EDA080", "AB" + kReplacement + kReplacement + kReplacement},  // an encoded (CESU-8) surrogate
        {"R-3", "50C0AF69FF65", "P" + kReplacement + kReplacement + "i" + kReplacement + "e"},
    };
    for (const Name& n : bad) {
        ASSERT_EQ(changeStores(container, std::string("UPDATE ZJUSKRECIPE SET ZNAME = CAST(X'") + n.bytes +
                                              "' AS TEXT) WHERE ZUUID = '" + n.uuid + "'"),
                  1)
            << n.uuid;
    }

    const std::vector<std::vector<std::string>> requests = {
        {"timeline", "--kind", "Food Widget", "--family", "medium"},
        {"snapshot", "--kind", "Food Widget", "--family", "large"},
        {"placeholder", "--kind", "Food Widget", "--family", "large"},
        {"render", "--kind", "Food Widget", "--family", "large", "--format", "png", "--out", (dir_ / "png").string()},
        {"render", "--kind", "Food Widget", "--family", "medium", "--format", "tree", "--request", "snapshot", "--out",
         (dir_ / "tree").string()},
    };
    for (const auto& request : requests) {
        SCOPED_TRACE(request[0] + " " + request.back());
        auto a = askGuarded(container, request, 60);
        ASSERT_EQ(a.status, 0) << a.err;
        EXPECT_TRUE(foundation::isValidUTF8(a.out));
        EXPECT_EQ(a.err.find("UTF-8"), std::string::npos) << a.err;  // the text layout had nothing to complain of
        auto body = a.body();
        if (request[0] == "placeholder") continue;  // fixed rows, not the store's
        const json& entry = body.contains("entries") ? body["entries"][0] : body["entry"];
        const json& favourites = entry["data"]["favoriteFoods"];
        std::vector<std::string> expected;
        for (const Name& n : bad) expected.push_back(n.shown);
        std::sort(expected.begin(), expected.end());  // recipes come by name
        expected.push_back("Cheese");
        EXPECT_EQ(names(favourites), expected);
        EXPECT_NE(favourites[3]["info"].get<std::string>().find(kReplacement), std::string::npos) << favourites[3];
        if (request[0] == "render") {
            ASSERT_TRUE(entry.contains("file"));
            EXPECT_GT(std::filesystem::file_size(entry["file"].get<std::string>()), 0u);
        }
    }
}

TEST_F(ContainerInputTest, SettingsAndDefaultsThatAreNotFilesGiveTheDefaults) {
    auto d = harness::baseDescription();
    d["defaults"]["kJuskWaterWidget"] = true;
    auto intact = seed(d);
    const std::vector<std::string> request = {"timeline", "--kind", "FourCirclesWidget", "--family", "medium"};
    const auto intactAnswer = askGuarded(intact, request, 60);
    ASSERT_EQ(intactAnswer.status, 0) << intactAnswer.err;

    struct Case {
        const char* what;
        std::filesystem::path file;  // inside the container
        bool fifo;                   // else a link to /dev/zero
    };
    const std::filesystem::path settings = "Settings.plist";
    const std::filesystem::path suite = std::filesystem::path("Library") / "Preferences" / "group.com.quorvane.tracker.plist";
    const Case cases[] = {
        {"settings as a FIFO", settings, true},
        {"settings as a link to /dev/zero", settings, false},
        {"defaults suite as a FIFO", suite, true},
        {"defaults suite as a link to /dev/zero", suite, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto missing = seed(d);
        ASSERT_TRUE(std::filesystem::remove(missing / c.file));
        const auto expected = askGuarded(missing, request, 60);
        ASSERT_EQ(expected.status, 0) << expected.err;
        // Without the file the answer changes, so matching it below means the file was passed over.
        EXPECT_NE(expected.body(), intactAnswer.body());

        auto damaged = seed(d);
        ASSERT_TRUE(std::filesystem::remove(damaged / c.file));
        if (c.fifo) {
            ASSERT_EQ(::mkfifo((damaged / c.file).c_str(), 0600), 0);
        } else {
            std::filesystem::create_symlink("/dev/zero", damaged / c.file);
        }
        const auto answer = askGuarded(damaged, request, 60);
        ASSERT_EQ(answer.status, 0) << answer.err;
        EXPECT_EQ(answer.body(), expected.body());
    }
}

// The harness clears a test's folder, whatever modes the test left in it, without changing what
// the links planted there name: files and folders outside it keep their modes, however deep the
// link lies and however closed its folder was.
TEST_F(ContainerInputTest, ClearingTheFolderLeavesWhatItsLinksNameAlone) {
    namespace fs = std::filesystem;
    testsupport::TempDir outside;
    const auto file = outside / "file", folder = outside / "folder";
    std::ofstream(file) << "outside";
    fs::create_directory(folder);
    struct Target {
        fs::path path;
        fs::perms mode;
    };
    const Target targets[] = {{file, fs::perms(0400)}, {folder, fs::perms(0500)}, {outside.path(), fs::perms(0700)}};
    for (const auto& t : targets) fs::permissions(t.path, t.mode);

    const auto closed = dir_ / "container" / "Documents";
    fs::create_directories(closed);
    for (const auto& at : {dir_, dir_ / "container", closed}) {
        fs::create_symlink(file, at / "to-file");
        fs::create_symlink(folder, at / "to-folder");
        fs::create_symlink(outside.path(), at / "to-outside");
    }
    fs::permissions(closed, fs::perms::none);
    fs::permissions(dir_ / "container", fs::perms(0500));

    TearDown();
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir_)));
    for (const auto& t : targets) {
        SCOPED_TRACE(t.path.string());
        EXPECT_EQ(fs::status(t.path).permissions(), t.mode);
    }
    fs::permissions(folder, fs::perms::owner_all);
}

// The requests answered over every mutated store.
const std::vector<std::vector<std::string>> kMutatedStoreRequests = {
    {"snapshot", "--kind", "FourCirclesWidget"},
    {"timeline", "--kind", "Food Widget", "--intent", "Recent"},
    {"timeline", "--kind", "Food Widget", "--intent", "Favorites"},
};

// What each of those requests answered, and how many stores its log says failed to load.
struct Answers {
    std::vector<json> bodies;
    std::vector<int> unresolved;
};

// The column names of a table of the store `file` in `container`, for a virtual table in its place.
std::string columnsOf(const std::filesystem::path& container, const std::string& table, const char* file) {
    sqlite3* db = nullptr;
    std::string columns;
    EXPECT_EQ(sqlite3_open((container / "Documents" / file).c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    const std::string sql = "SELECT group_concat(name, ', ') FROM pragma_table_info('" + table + "')";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
        sqlite3_column_text(st, 0))
        columns = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    EXPECT_FALSE(columns.empty()) << table;
    return columns;
}

// {T}: the table; {C}: its columns.
std::string fillIn(std::string sql, const std::string& table, const std::string& columns) {
    for (const auto& [mark, by] : {std::pair<std::string, std::string>{"{T}", table}, {"{C}", columns}})
        for (size_t at; (at = sql.find(mark)) != std::string::npos;) sql.replace(at, mark.size(), by);
    return sql;
}

const std::pair<const char*, const char*> kRowChanges[] = {
    {"Z_ENT nothing", "UPDATE {T} SET Z_ENT = NULL"},
    {"Z_ENT a text", "UPDATE {T} SET Z_ENT = 'entity'"},
    {"Z_ENT of no entity", "UPDATE {T} SET Z_ENT = 99"},
    {"Z_ENT of another entity", "UPDATE {T} SET Z_ENT = Z_ENT % (SELECT MAX(Z_ENT) FROM Z_PRIMARYKEY) + 1"},
};
const std::pair<const char*, const char*> kObjectChanges[] = {
    {"a view of its rows", "ALTER TABLE {T} RENAME TO FORMER; CREATE VIEW {T} AS SELECT * FROM FORMER;"},
    {"a view over an endless query",
     "ALTER TABLE {T} RENAME TO FORMER; CREATE VIEW {T} AS SELECT FORMER.* FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION "
     "ALL SELECT i + 1 FROM n) SELECT i FROM n) CROSS JOIN FORMER;"},
    {"a virtual table", "ALTER TABLE {T} RENAME TO FORMER; CREATE VIRTUAL TABLE {T} USING fts4({C}); INSERT INTO {T} SELECT * FROM FORMER;"},
};
const char* const kCloud = "Jusk.sqlite";

// Changes to the store's own tables; the columns of the virtual tables are those of `seeded`.
std::vector<std::pair<const char*, std::string>> storeChanges(const std::filesystem::path& seeded) {
    const std::string loose =
        "CREATE TABLE LOOSE AS SELECT * FROM Z_PRIMARYKEY; DROP TABLE Z_PRIMARYKEY; ALTER TABLE LOOSE RENAME TO Z_PRIMARYKEY; ";
    return {
        {"the day's number a text", loose + "UPDATE Z_PRIMARYKEY SET Z_ENT = 'JuskDay' WHERE Z_NAME = 'JuskDay'"},
        {"the day's number nothing", loose + "UPDATE Z_PRIMARYKEY SET Z_ENT = NULL WHERE Z_NAME = 'JuskDay'"},
        {"the day numbered as the meal", loose + "UPDATE Z_PRIMARYKEY SET Z_ENT = (SELECT Z_ENT FROM Z_PRIMARYKEY WHERE Z_NAME = "
                                                 "'JuskMeal') WHERE Z_NAME = 'JuskDay'"},
        {"the entity numbers a view", fillIn(kObjectChanges[0].second, "Z_PRIMARYKEY", "")},
        {"the entity numbers a virtual table",
         fillIn(kObjectChanges[2].second, "Z_PRIMARYKEY", columnsOf(seeded, "Z_PRIMARYKEY", kCloud))},
        {"the metadata a view over an endless query", fillIn(kObjectChanges[1].second, "Z_METADATA", "")},
        {"the metadata a virtual table", fillIn(kObjectChanges[2].second, "Z_METADATA", columnsOf(seeded, "Z_METADATA", kCloud))},
    };
}

void expectAnswers(const Answers& got, const Answers& expected, int unresolved) {
    for (size_t i = 0; i < kMutatedStoreRequests.size(); ++i) {
        SCOPED_TRACE(kMutatedStoreRequests[i][0] + " " + kMutatedStoreRequests[i][2]);
        EXPECT_EQ(got.bodies[i], expected.bodies[i]);
        EXPECT_EQ(got.unresolved[i], unresolved);
    }
}

// Every table the widgets read, and the store's own tables, mutated as a writer other than the
// host app could: rows whose Z_ENT numbers no entity of their table are left out (the answer is
// that of the table without them), and a schema object that is not a table (a view, one over an
// endless query, a virtual table) or entity numbers that are no numbers make the store absent
// (the answer is that of the container without that store, with its one log line). Never a
// crash, never a hang.
TEST_F(ContainerInputTest, RowsAndSchemaObjectsOfEveryKindAreReadOrTheStoreIsLeftOut) {
    const auto seeded = seed(harness::sampleDescription());
    int copies = 0;
    auto copy = [&] {
        const auto to = dir_ / ("copy-" + std::to_string(++copies));
        std::filesystem::copy(seeded, to, std::filesystem::copy_options::recursive);
        return to;
    };
    auto answer = [&](const std::filesystem::path& container) {
        Answers out;
        for (const auto& request : kMutatedStoreRequests) {
            auto a = askGuarded(container, request, 60);
            EXPECT_EQ(a.status, 0) << request[0] << " " << request[2] << ": " << a.err;
            EXPECT_TRUE(foundation::isValidUTF8(a.out));
            out.bodies.push_back(a.body());
            int lines = 0;
            std::istringstream log(a.err);
            for (std::string line; std::getline(log, line);) lines += line.rfind("Unresolved error ", 0) == 0;
            out.unresolved.push_back(lines);
        }
        return out;
    };
    const char* tables[] = {"ZJUSKDAY", "ZJUSKMEAL", "ZJUSKFOOD", "ZFAVORITEFOOD", "ZJUSKRECIPE", "ZJUSKFASTING"};

    // The answers without the cloud store.
    auto withoutStore = copy();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(withoutStore / "Documents" / (std::string(kCloud) + suffix));
    const Answers absent = answer(withoutStore);

    for (const char* table : tables) {
        SCOPED_TRACE(table);
        const std::string columns = columnsOf(seeded, table, kCloud);
        // The answers without the table's rows.
        auto emptied = copy();
        ASSERT_GT(changeStores(emptied, std::string("DELETE FROM ") + table, kCloud), 0);
        const Answers withoutRows = answer(emptied);
        for (const auto& [what, sql] : kRowChanges) {
            SCOPED_TRACE(what);
            auto container = copy();
            ASSERT_GT(changeStores(container, fillIn(sql, table, columns), kCloud), 0);
            expectAnswers(answer(container), withoutRows, 0);
        }
        for (const auto& [what, sql] : kObjectChanges) {
            SCOPED_TRACE(what);
            auto container = copy();
            changeStores(container, fillIn(sql, table, columns), kCloud);
            expectAnswers(answer(container), absent, 1);
        }
    }
    for (const auto& [what, sql] : storeChanges(seeded)) {
        SCOPED_TRACE(what);
        auto container = copy();
        changeStores(container, sql, kCloud);
        expectAnswers(answer(container), absent, 1);
    }
}

// Fasts dated far out of range by something other than the host app: the timers and texts built
// from them are computed within range (a sanitizer build stops on a conversion out of range), and
// every widget that shows the fast answers and draws.
TEST_F(ContainerInputTest, FastsDatedFarOutOfRangeAnswerAndDraw) {
    auto d = harness::baseDescription();
    d["defaults"]["kJuskFastingWidget"] = true;
    d["store"]["JuskFasting"] = json::parse(R"([{"uuid": "X-1", "startDate": "today 08:00", "endDate": "today 20:00",
        "isFastEnded": false, "isFastTrackingEnded": false, "fastGoal": 12, "fastType": 1,
        "startDateOffset": 0, "endDateOffset": 0}])");
    const auto seeded = seed(d);
    const std::vector<std::vector<std::string>> requests = {
        {"timeline", "--kind", "FastingWidget", "--family", "medium"},
        {"render", "--kind", "FastingWidget", "--family", "small", "--format", "tree", "--request", "snapshot"},
        {"render", "--kind", "FastingWidget", "--family", "medium", "--format", "tree", "--request", "snapshot"},
        {"render", "--kind", "FourCirclesWidget", "--family", "medium", "--format", "tree", "--request", "snapshot"},
        {"render", "--kind", "OneCircleWidget", "--intent", "fasting", "--format", "tree", "--request", "snapshot"},
    };
    int n = 0;
    for (const char* column : {"ZSTARTDATE", "ZENDDATE"}) {
        for (const char* value : {"1e308", "-9.3e18", "9e999"}) {
            const std::string what = std::string(column) + " = " + value;
            const auto container = dir_ / ("far-" + std::to_string(n++));
            std::filesystem::copy(seeded, container, std::filesystem::copy_options::recursive);
            ASSERT_EQ(changeStores(container, "UPDATE ZJUSKFASTING SET " + std::string(column) + " = " + value), 1)
                << what;
            for (auto request : requests) {
                if (request[0] == "render") request.insert(request.end(), {"--out", (dir_ / "drawn").string()});
                auto a = askGuarded(container, request, 60);
                EXPECT_EQ(a.status, 0) << what << ", " << request[2] << ": " << a.err;
                EXPECT_EQ(a.err.find("runtime error"), std::string::npos) << what << ": " << a.err;
            }
        }
    }
}

// A fast that has ended, its eating window still tracked, with a goal that no text can show (one
// whose hours pass what the timers count in 64 bits of seconds, or one that is not finite): the
// fast counts as one without a goal, so the widgets show what they show without it (the fast
// before it), and nothing is computed out of range. Goals within that range are shown as stored.
TEST_F(ContainerInputTest, AFastGoalPastWhatTheTextsCanShowCountsAsAbsent) {
    auto d = harness::baseDescription();
    d["defaults"]["kJuskFastingWidget"] = true;
    d["store"]["JuskFasting"] = json::parse(R"([
        {"uuid": "X-1", "startDate": "today-1 08:00", "endDate": "today-1 20:00", "isFastEnded": true,
         "isFastTrackingEnded": true, "fastGoal": 12, "fastType": 1, "startDateOffset": 0, "endDateOffset": 0},
        {"uuid": "X-2", "startDate": "today 00:00", "endDate": "today 10:00", "isFastEnded": true,
         "isFastTrackingEnded": false, "fastGoal": 16, "fastType": 1, "startDateOffset": 0, "endDateOffset": 0}])");
    const auto seeded = seed(d);
    const auto drawn = dir_ / "drawn";
    const std::vector<std::vector<std::string>> requests = {
        {"snapshot", "--kind", "FourCirclesWidget"},
        {"timeline", "--kind", "FastingWidget", "--family", "medium"},
        {"render", "--kind", "FastingWidget", "--family", "medium", "--format", "tree", "--request", "snapshot",
         "--out", drawn.string()},
        {"render", "--kind", "OneCircleWidget", "--intent", "fasting", "--format", "tree", "--request", "snapshot",
         "--out", drawn.string()},
    };
    // What each request shows over the container with the goal `value` (SQL): the JSON answer, or
    // for a drawing the text dump drawn. The first is the snapshot's fasting data.
    int n = 0;
    auto shown = [&](const std::string& value) {
        const auto container = dir_ / ("goal-" + std::to_string(n++));
        std::filesystem::copy(seeded, container, std::filesystem::copy_options::recursive);
        EXPECT_EQ(changeStores(container, "UPDATE ZJUSKFASTING SET ZFASTGOAL = " + value + " WHERE ZUUID = 'X-2'"), 1);
        std::vector<json> out;
        for (const auto& request : requests) {
            auto a = askGuarded(container, request, 60);
            EXPECT_EQ(a.status, 0) << value << ", " << request[2] << ": " << a.err;
            EXPECT_EQ(a.err.find("runtime error"), std::string::npos) << value << ": " << a.err;
            json body = a.body();  // not const: a missing member reads as null
            if (request[0] == "snapshot") {
                out.push_back(body["entry"]["data"]["fastingData"]);
            } else if (request[0] == "render") {
                const json file = body["entry"]["file"];
                EXPECT_TRUE(file.is_string()) << body;
                out.push_back(file.is_string() ? json(harness::readFile(file.get<std::string>())) : json());
            } else {
                out.push_back(body);
            }
        }
        return out;
    };
    const auto absent = shown("NULL");
    ASSERT_EQ(absent[0]["isFeeding"], false);  // the fast before, shown as ended

    struct Case {
        const char* value;
        std::optional<int64_t> goal;  // of the eating window shown; nothing: as without a goal
    };
    const Case cases[] = {
        {"16", 8},
        {"-1000000000000000", 1000000000000024},
        {"2562047788015191", -2562047788015167},
        {"-1e300", std::nullopt},
        {"-9.22e18", std::nullopt},
        {"9.3e18", std::nullopt},
        {"-2562047788015192", std::nullopt},
        {"'-1e999'", std::nullopt},
        {"'1e999'", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const auto got = shown(c.value);
        if (c.goal) {
            EXPECT_EQ(got[0]["isFeeding"], true);
            EXPECT_EQ(got[0]["goal"], *c.goal);
            EXPECT_NE(got, absent);
        } else {
            EXPECT_EQ(got, absent);
        }
    }
}

// Sets, in every entity table of the container's cloud store, each column that `chosen` picks (by
// its declared type and name) to `value` (SQL); returns how many rows changed.
int setColumns(const std::filesystem::path& container,
               const std::function<bool(const std::string& type, const std::string& column)>& chosen,
               const std::string& value) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open((container / "Documents" / kCloud).c_str(), &db), SQLITE_OK);
    std::vector<std::pair<std::string, std::string>> columns;  // table, column
    sqlite3_stmt* st = nullptr;
    const char* sql = "SELECT m.name, c.type, c.name FROM sqlite_master m, pragma_table_info(m.name) c "
                      "WHERE m.type = 'table' AND m.name GLOB 'Z[A-Z]*'";
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK);
    while (sqlite3_step(st) == SQLITE_ROW) {
        auto text = [&](int i) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i))); };
        if (chosen(text(1), text(2))) columns.emplace_back(text(0), text(2));
    }
    sqlite3_finalize(st);
    int changed = 0;
    for (const auto& [table, column] : columns) {
        const std::string update = "UPDATE " + table + " SET " + column + " = " + value;
        EXPECT_EQ(sqlite3_exec(db, update.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << update;
        changed += sqlite3_changes(db);
    }
    sqlite3_close(db);
    return changed;
}

// Every number the host app stores, set past any range a widget computes in: the real-valued
// attributes of every record, the whole-number attributes the widgets read, and the numbers of
// the settings file, each to a value near the end of the 64-bit integers, far past it, or not
// finite, also with the last fast ended and its eating window tracked. Every widget in every
// family, option and appearance is drawn (the gallery), and nothing is computed out of range: a
// sanitizer build stops on an integer overflow or a conversion out of range.
TEST_F(ContainerInputTest, StoredNumbersPastEveryRangeAnswerAndDraw) {
    const auto description = harness::sampleDescription();
    const auto seeded = seed(description);
    const auto drawn = [&](const std::filesystem::path& container) {
        return askGuarded(container, {"gallery", "--scale", "1", "--out", (dir_ / "gallery").string()}, 300);
    };
    const auto intact = drawn(seeded);
    ASSERT_EQ(intact.status, 0) << intact.err;
    const size_t pictures = intact.body()["pictures"].size();
    ASSERT_GT(pictures, 0u);

    const std::string tracked = "UPDATE ZJUSKFASTING SET ZISFASTENDED = 1, ZISFASTTRACKINGENDED = 0";
    const std::set<std::string> integers = {"ZDAILYBREAKDOWN", "ZINDEXINDAY", "ZORDER", "ZUNITENUM",
                                            "ZCHOOSENSUBUNITENUM", "ZFASTTYPE", "ZBREAKDOWNCOUNT", "ZSTEPCOUNTHK",
                                            "ZCURRENTVERSION", "ZVISIBLEDAYINDEX", "ZIDENTIFIER", "ZFATSECRETID"};
    struct Variant {
        const char* what;
        std::function<void(const std::filesystem::path&, const std::string&)> change;
    };
    auto reals = [](const std::string& type, const std::string& column) {
        return type == "FLOAT" && column != "ZFASTGOAL";
    };
    const Variant variants[] = {
        {"every real but the fast's goal", [&](const auto& c, const auto& v) { EXPECT_GT(setColumns(c, reals, v), 0); }},
        {"every real but the goal, the eating window tracked",
         [&](const auto& c, const auto& v) {
             EXPECT_GT(setColumns(c, reals, v), 0);
             EXPECT_GT(changeStores(c, tracked, kCloud), 0);
         }},
        {"the goal, the eating window tracked",
         [&](const auto& c, const auto& v) { EXPECT_GT(changeStores(c, tracked + ", ZFASTGOAL = " + v, kCloud), 0); }},
        {"the whole numbers read",
         [&](const auto& c, const auto& v) {
             EXPECT_GT(setColumns(
                           c, [&](const auto& type, const auto& column) { return type == "INTEGER" && integers.count(column); },
                           v),
                       0);
         }},
    };
    struct Value {
        const char* sql;
        std::optional<double> number;  // the same in the settings file, where it can be written
    };
    const Value values[] = {
        {"-9.22e18", -9.22e18},
        {"1e300", 1e300},
        {"'1e999'", std::nullopt},
        {"'-1e999'", std::nullopt},
    };
    int n = 0;
    for (const Value& value : values) {
        SCOPED_TRACE(value.sql);
        std::vector<std::filesystem::path> containers;
        for (const Variant& variant : variants) {
            SCOPED_TRACE(variant.what);
            containers.push_back(dir_ / ("numbers-" + std::to_string(n++)));
            std::filesystem::copy(seeded, containers.back(), std::filesystem::copy_options::recursive);
            variant.change(containers.back(), value.sql);
        }
        if (value.number) {
            auto d = description;
            for (auto& [key, setting] : d["settings"].items()) {
                if (setting.is_number()) setting = *value.number;
            }
            containers.push_back(seed(d));
        }
        for (const auto& container : containers) {
            SCOPED_TRACE(container.filename().string());
            const auto a = drawn(container);
            ASSERT_EQ(a.status, 0) << a.err;
            EXPECT_EQ(a.err.find("runtime error"), std::string::npos) << a.err;
            EXPECT_EQ(a.body()["pictures"].size(), pictures);
        }
    }
}

}  // namespace
