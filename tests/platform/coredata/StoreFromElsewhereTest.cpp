// Store files as someone other than the writer of this layer may leave them: rows and entity
// numbers that fit no entity, objects of the schema that are not tables, reads that would not end,
// a rollback journal of a writer that never committed, files that change while they are opened,
// and a default store that a reading process never asked for.
#include "TestStore.h"

#include "platform/coredata/ReadDeadline.h"
#include "platform/coredata/StoreSettings.h"
#include "platform/foundation/NSLog.h"
#include "tests/support/ScopedEnvironment.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace coredata;
using testmodel::RawDB;
using testmodel::TempDir;

namespace {

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> mealNames(const std::vector<NSManagedObjectPtr>& meals) {
    std::vector<std::string> names;
    for (const auto& m : meals) names.push_back(m->stringForKey("name").value_or("?"));
    std::sort(names.begin(), names.end());
    return names;
}

// A day with six meals "m0" to "m5" of one food.
void makeDiary(const std::shared_ptr<const NSManagedObjectModel>& model, const std::string& path) {
    auto o = testmodel::open(model, {testmodel::sqliteDescription(path)});
    auto ctx = o.context();
    auto day = ctx->insertNewObjectForEntityForName("Day");
    auto food = ctx->insertNewObjectForEntityForName("Food");
    food->setString("name", "Egg");
    for (int i = 0; i < 6; ++i) {
        auto meal = ctx->insertNewObjectForEntityForName("Meal");
        meal->setString("name", std::string("m").append(std::to_string(i)));
        meal->setObject("day", day);
        meal->setObject("food", food);
    }
    ASSERT_TRUE(ctx->save());
}

// 400 meals of long names (many pages), in a store closed by its writer.
void makeMeals(const std::shared_ptr<const NSManagedObjectModel>& model, const std::string& path) {
    auto o = testmodel::open(model, {testmodel::sqliteDescription(path)});
    for (int i = 0; i < 400; ++i)
        o.context()->insertNewObjectForEntityForName("Meal")->setString("name", std::string(200, static_cast<char>('a' + i % 26)));
    ASSERT_TRUE(o.context()->save());
}

std::string detailOf(const NSError& e) {
    const std::string* detail = e.userInfo().find("NSDetailedErrorDescription");
    const std::string* reason = e.userInfo().find("reason");
    return (detail ? *detail : std::string()) + (reason ? *reason : std::string());
}

// What a connection that reads the file as it is (no journal, no locks) finds.
std::string readAsItIs(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string out = "<none>";
    const std::string uri = "file:" + path + "?immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

}  // namespace

TEST(StoreFromElsewhere, RowsWhoseEntityNumberFitsNoEntityOfTheirTableAreLeftOut) {
    const std::pair<const char*, const char*> numbers[] = {
        {"nothing", "NULL"},
        {"a text", "'Meal'"},
        {"a number of no entity", "99"},
        {"a real", "4.5"},
        {"the number of another table's entity", "(SELECT Z_ENT FROM Z_PRIMARYKEY WHERE Z_NAME = 'Day')"},
    };
    for (const auto& [what, number] : numbers) {
        for (bool readingOnly : {false, true}) {
            SCOPED_TRACE(std::string(what) + (readingOnly ? ", read only" : ""));
            TempDir dir;
            auto model = testmodel::loadModel(dir);
            const std::string path = dir.file("Test.sqlite");
            makeDiary(model, path);
            ASSERT_TRUE(RawDB(path).exec(std::string("UPDATE ZMEAL SET Z_ENT = ") + number + " WHERE ZNAME IN ('m1', 'm4')"));

            testsupport::ScopedEnvironment environment;
            NSPersistentStore::setOpensExistingStoresForReadingOnly(readingOnly);
            auto o = testmodel::open(model, {testmodel::sqliteDescription(path)});
            ASSERT_FALSE(o.errors.at(0).has_value()) << o.errors[0]->description();
            auto ctx = o.context();
            const std::vector<std::string> kept = {"m0", "m2", "m3", "m5"};
            NSFetchRequest meals("Meal");
            meals.setSortDescriptors({NSSortDescriptor("name", true)});
            for (bool faults : {true, false}) {
                meals.setReturnsObjectsAsFaults(faults);
                EXPECT_EQ(mealNames(ctx->executeFetchRequest(meals)), kept);  // reading the names fires the faults
            }
            EXPECT_EQ(ctx->countForFetchRequest(meals), kept.size());
            meals.setFetchLimit(2);
            meals.setFetchOffset(1);
            EXPECT_EQ(mealNames(ctx->executeFetchRequest(meals)), (std::vector<std::string>{"m2", "m3"}));
            // Through the relationships, from either side.
            auto days = ctx->executeFetchRequest(NSFetchRequest("Day"));
            ASSERT_EQ(days.size(), 1u);
            EXPECT_EQ(mealNames(days[0]->setForKey("meals")), kept);
            auto foods = ctx->executeFetchRequest(NSFetchRequest("Food"));
            ASSERT_EQ(foods.size(), 1u);
            EXPECT_EQ(mealNames(foods[0]->setForKey("meals")), kept);
        }
    }
}

TEST(StoreFromElsewhere, EntityNumbersThatAreNoNumbersAreRefused) {
    // Z_PRIMARYKEY made again without its constraints, so that it can hold what the platform's
    // never does.
    const std::string loose =
        "CREATE TABLE LOOSE AS SELECT * FROM Z_PRIMARYKEY; DROP TABLE Z_PRIMARYKEY; ALTER TABLE LOOSE RENAME TO Z_PRIMARYKEY;";
    struct Case {
        const char* what;
        std::string change;
        const char* named;  // what the error names; nullptr: the store opens
    };
    const Case cases[] = {
        {"the same numbers in a table of another shape", "", nullptr},
        {"a text", "UPDATE Z_PRIMARYKEY SET Z_ENT = 'Meal' WHERE Z_NAME = 'Meal'", "Meal"},
        {"nothing", "UPDATE Z_PRIMARYKEY SET Z_ENT = NULL WHERE Z_NAME = 'Meal'", "Meal"},
        {"zero", "UPDATE Z_PRIMARYKEY SET Z_ENT = 0 WHERE Z_NAME = 'Meal'", "Meal"},
        {"a real", "UPDATE Z_PRIMARYKEY SET Z_ENT = 4.5 WHERE Z_NAME = 'Meal'", "Meal"},
        {"another entity's number", "UPDATE Z_PRIMARYKEY SET Z_ENT = 1 WHERE Z_NAME = 'Meal'", "Meal"},
        {"a parent that is a text", "UPDATE Z_PRIMARYKEY SET Z_SUPER = 'Day' WHERE Z_NAME = 'Meal'", "Meal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        auto model = testmodel::loadModel(dir);
        const std::string path = dir.file("Test.sqlite");
        makeDiary(model, path);
        ASSERT_EQ(RawDB(path).value("SELECT Z_ENT FROM Z_PRIMARYKEY WHERE Z_NAME = 'Day'"), "1");
        ASSERT_TRUE(RawDB(path).exec(loose + c.change));
        auto o = testmodel::open(model, {testmodel::sqliteDescription(path)});
        if (!c.named) {
            EXPECT_FALSE(o.errors.at(0).has_value()) << o.errors[0]->description();
            EXPECT_EQ(o.context()->countForFetchRequest(NSFetchRequest("Meal")), 6u);
            continue;
        }
        ASSERT_TRUE(o.errors.at(0).has_value());
        EXPECT_EQ(o.errors[0]->code(), NSPersistentStoreIncompatibleVersionHashError);
        EXPECT_NE(detailOf(*o.errors[0]).find(c.named), std::string::npos) << detailOf(*o.errors[0]);
        EXPECT_NE(detailOf(*o.errors[0]).find("Z_PRIMARYKEY"), std::string::npos) << detailOf(*o.errors[0]);
        EXPECT_TRUE(o.context()->executeFetchRequest(NSFetchRequest("Meal")).empty());
    }
}

TEST(StoreFromElsewhere, ObjectsOfTheStoreThatAreNotTablesAreRefused) {
    struct Case {
        const char* what;
        const char* table;
        bool isView;  // else a virtual table
    };
    const Case cases[] = {
        {"the meals a view of their rows", "ZMEAL", true},
        {"the meals a virtual table", "ZMEAL", false},
        {"the days a view of their rows", "ZDAY", true},
        {"the entity numbers a view", "Z_PRIMARYKEY", true},
        {"the entity numbers a virtual table", "Z_PRIMARYKEY", false},
        {"the metadata a view", "Z_METADATA", true},
        {"the metadata a virtual table", "Z_METADATA", false},
    };
    for (const Case& c : cases) {
        for (bool readingOnly : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (readingOnly ? ", read only" : ""));
            TempDir dir;
            auto model = testmodel::loadModel(dir);
            const std::string path = dir.file("Test.sqlite");
            makeDiary(model, path);
            const std::string table = c.table;
            const std::string columns = RawDB(path).value("SELECT group_concat(name, ', ') FROM pragma_table_info('" + table + "')");
            const std::string sql =
                "ALTER TABLE " + table + " RENAME TO FORMER; " +
                (c.isView ? "CREATE VIEW " + table + " AS SELECT * FROM FORMER;"
                          : "CREATE VIRTUAL TABLE " + table + " USING fts4(" + columns + "); INSERT INTO " + table +
                                " SELECT * FROM FORMER;");
            ASSERT_TRUE(RawDB(path).exec(sql)) << sql;
            // Read the same through the object, they answer what the table did.
            ASSERT_EQ(RawDB(path).value("SELECT count(*) FROM " + table), RawDB(path).value("SELECT count(*) FROM FORMER"));

            testsupport::ScopedEnvironment environment;
            NSPersistentStore::setOpensExistingStoresForReadingOnly(readingOnly);
            auto o = testmodel::open(model, {testmodel::sqliteDescription(path)});
            ASSERT_TRUE(o.errors.at(0).has_value());
            EXPECT_EQ(o.errors[0]->code(), NSPersistentStoreIncompatibleVersionHashError);
            EXPECT_TRUE(o.context()->executeFetchRequest(NSFetchRequest("Meal")).empty());
            EXPECT_TRUE(o.context()->executeFetchRequest(NSFetchRequest("Day")).empty());
        }
    }
}

TEST(StoreFromElsewhere, AReadThatRunsOutOfTimeAnswersNothing) {
    TempDir dir;
    auto model = testmodel::loadModel(dir);
    const std::string path = dir.file("Test.sqlite");
    makeMeals(model, path);
    const std::pair<std::chrono::milliseconds, size_t> cases[] = {
        {StoreSettings{}.readTime, 400},
        // No time at all: the first check SQLite makes (every thousand steps of a statement) stops
        // the read, and reading 400 rows takes more steps than that.
        {std::chrono::milliseconds(0), 0},
    };
    for (const auto& [readTime, expected] : cases) {
        for (bool readingOnly : {false, true}) {
            SCOPED_TRACE(std::to_string(readTime.count()) + " ms" + (readingOnly ? ", read only" : ""));
            testsupport::ScopedEnvironment environment;
            StoreSettings settings;
            settings.opensExistingStoresForReadingOnly = readingOnly;
            settings.readTime = readTime;
            environment->setSetting(settings);
            auto o = testmodel::open(model, {testmodel::sqliteDescription(path)});
            NSFetchRequest meals("Meal");
            meals.setSortDescriptors({NSSortDescriptor("name", false)});
            NSError error;
            EXPECT_EQ(o.context()->executeFetchRequest(meals, &error).size(), expected);
            if (expected) continue;
            // Stopped while loading, or in the fetch.
            const std::string why = o.errors.at(0) ? detailOf(*o.errors[0]) : detailOf(error);
            EXPECT_NE(why.find("interrupt"), std::string::npos) << why;
        }
    }
}

size_t unresolvedLines(const std::vector<std::string>& lines) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("Unresolved error ", 0) == 0 && line.find("took too long") != std::string::npos;
    }));
}

// A store left out because a read ran out of time says so once, in the line every other way of
// leaving a store out writes (a store that could not even be added leaves that line to its loader).
TEST(StoreFromElsewhere, AStoreLeftOutForItsTimeSaysSoOnce) {
    TempDir dir;
    auto model = testmodel::loadModel(dir);
    const std::string path = dir.file("Test.sqlite");
    {
        auto o = testmodel::open(model, {testmodel::sqliteDescription(path)});
        for (int i = 0; i < 20000; ++i)
            o.context()->insertNewObjectForEntityForName("Meal")->setString("name", std::string(1, static_cast<char>('a' + i % 26)) + std::to_string(i * 7919 % 20000));
        ASSERT_TRUE(o.context()->save());
    }
    struct Case {
        const char* what;
        std::chrono::milliseconds readTime;      // each read's own time
        std::optional<std::chrono::milliseconds> deadline;  // the answer's, opened after the store is added
        size_t lines;                            // "Unresolved error" lines from this layer
    };
    const Case cases[] = {
        {"in time", StoreSettings{}.readTime, std::nullopt, 0},
        {"the answer's deadline passed before the read", StoreSettings{}.readTime, std::chrono::milliseconds(0), 1},
        // Passes while the 20,000 rows are sorted (or, on a slow start, before the read).
        {"the answer's deadline passes during the read", StoreSettings{}.readTime, std::chrono::milliseconds(1), 1},
        // The checks that add the store are small enough to end before SQLite first looks at the
        // clock; the read of 20,000 rows is not.
        {"each read's own time runs out", std::chrono::milliseconds(0), std::nullopt, 1},
    };
    for (const Case& c : cases) {
        for (bool readingOnly : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (readingOnly ? ", read only" : ""));
            testsupport::ScopedEnvironment environment;
            StoreSettings settings;
            settings.opensExistingStoresForReadingOnly = readingOnly;
            settings.readTime = c.readTime;
            environment->setSetting(settings);
            foundation::LogCapture log;
            auto o = testmodel::open(model, {testmodel::sqliteDescription(path)});
            NSFetchRequest meals("Meal");
            meals.setSortDescriptors({NSSortDescriptor("name", false)});
            const bool added = !o.errors.at(0).has_value();
            std::optional<ReadDeadline> deadline;
            if (c.deadline) deadline.emplace(*c.deadline);
            const size_t read = o.context()->executeFetchRequest(meals).size();
            const bool inTime = c.lines == 0 && added;
            EXPECT_EQ(read, inTime ? 20000u : 0u);
            if (deadline) {
                EXPECT_EQ(deadline->leftAStoreOut(), c.lines == 1);
            }
            deadline.reset();
            // Left out for good, and said once: a later read in time answers nothing and adds no line.
            const uint64_t counted = o.context()->countForFetchRequest(NSFetchRequest("Meal"));
            if (inTime) {
                EXPECT_EQ(counted, 20000u);
            } else {
                EXPECT_NE(counted, 20000u);
            }
            EXPECT_EQ(unresolvedLines(log.lines()), c.lines);
            EXPECT_EQ(log.lines().size(), c.lines);
        }
    }
}

// A store in rollback-journal mode whose writer changed every meal's name and wrote the changed
// pages into the store file before committing: what the file holds is not committed, and reading
// the store must not show it.
TEST(StoreFromElsewhere, PagesOfAWriterThatDidNotCommitAreNeverShown) {
    enum class Writer { none, stopped, live };
    const std::pair<const char*, Writer> cases[] = {
        {"no writer: the store reads as it is", Writer::none},
        {"a writer stopped before it committed, its journal left hot", Writer::stopped},
        {"a writer still in its transaction", Writer::live},
    };
    for (const auto& [what, writer] : cases) {
        SCOPED_TRACE(what);
        TempDir dir;
        auto model = testmodel::loadModel(dir);
        const std::string original = dir.file("Test.sqlite");
        makeMeals(model, original);
        ASSERT_EQ(RawDB(original).value("PRAGMA journal_mode=DELETE"), "delete");
        ASSERT_FALSE(std::filesystem::exists(original + "-wal"));
        const std::string committed = RawDB(original).value("SELECT count(*) FROM ZMEAL WHERE ZNAME = 'uncommitted'");
        ASSERT_EQ(committed, "0");

        std::string path = original;
        std::optional<RawDB> live;
        if (writer != Writer::none) {
            // A cache of two pages makes the writer spill its changes into the file.
            live.emplace(original);
            ASSERT_TRUE(live->exec("PRAGMA cache_size=2; BEGIN; UPDATE ZMEAL SET ZNAME = 'uncommitted';"));
            ASSERT_GT(std::filesystem::file_size(original + "-journal"), 0u);
        }
        if (writer == Writer::stopped) {
            // The files as a crash leaves them: copied while the transaction is open.
            std::filesystem::create_directory(dir.file("crashed"));
            path = dir.file("crashed/Test.sqlite");
            std::filesystem::copy_file(original, path);
            std::filesystem::copy_file(original + "-journal", path + "-journal");
            ASSERT_TRUE(live->exec("ROLLBACK"));
            live.reset();
        }
        // Read as it is, the file shows the writer's changes.
        if (writer != Writer::none) {
            ASSERT_NE(readAsItIs(path, "SELECT count(*) FROM ZMEAL WHERE ZNAME = 'uncommitted'"), "0");
        }
        const std::string before = bytesOf(path), journalBefore = bytesOf(path + "-journal");

        testsupport::ScopedEnvironment environment;
        StoreSettings settings;
        settings.opensExistingStoresForReadingOnly = true;
        settings.readTime = std::chrono::milliseconds(300);  // how long a reader waits for the live writer
        environment->setSetting(settings);
        {
            auto o = testmodel::open(model, {testmodel::sqliteDescription(path)});
            auto meals = o.context()->executeFetchRequest(NSFetchRequest("Meal"));
            EXPECT_EQ(std::count_if(meals.begin(), meals.end(),
                                    [](const auto& m) { return m->stringForKey("name") == "uncommitted"; }),
                      0);
            if (writer == Writer::none) {
                EXPECT_FALSE(o.errors.at(0).has_value()) << o.errors[0]->description();
                EXPECT_EQ(meals.size(), 400u);
            } else {
                EXPECT_TRUE(o.errors.at(0).has_value());  // the store is absent
                EXPECT_TRUE(meals.empty());
            }
        }
        // Nothing was rolled back by the reader.
        EXPECT_TRUE(bytesOf(path) == before);
        EXPECT_TRUE(bytesOf(path + "-journal") == journalBefore);
        if (live) {
            ASSERT_TRUE(live->exec("ROLLBACK"));
            live.reset();
            auto o = testmodel::open(model, {testmodel::sqliteDescription(path)});
            EXPECT_EQ(o.context()->countForFetchRequest(NSFetchRequest("Meal")), 400u);
        }
    }
}

// A writer elsewhere holds the store's lock for a while, then lets go: a reader whose lock wait
// (and read time) outlast the writer reads everything; one that waits less, or may read for less,
// gives up and answers nothing.
TEST(StoreFromElsewhere, AReaderWaitsForAWritersLockAsLongAsItsSettingsSay) {
    using std::chrono::milliseconds;
    const milliseconds held(600);
    struct Case {
        milliseconds readTime, lockWait;
        size_t meals;
    };
    const Case cases[] = {
        {milliseconds(8000), milliseconds(8000), 400},
        {milliseconds(8000), milliseconds(100), 0},
        {milliseconds(100), milliseconds(8000), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("read time " + std::to_string(c.readTime.count()) + " ms, lock wait " +
                     std::to_string(c.lockWait.count()) + " ms");
        TempDir dir;
        auto model = testmodel::loadModel(dir);
        const std::string path = dir.file("Test.sqlite");
        makeMeals(model, path);
        ASSERT_EQ(RawDB(path).value("PRAGMA journal_mode=DELETE"), "delete");
        // A cache of two pages makes the writer spill its changes into the file, which takes the
        // lock that keeps readers out.
        RawDB writer(path);
        ASSERT_TRUE(writer.exec("PRAGMA cache_size=2; BEGIN; UPDATE ZMEAL SET ZNAME = 'changed';"));
        std::thread release([&] {
            std::this_thread::sleep_for(held);
            EXPECT_TRUE(writer.exec("ROLLBACK"));
        });

        testsupport::ScopedEnvironment environment;
        StoreSettings settings;
        settings.opensExistingStoresForReadingOnly = true;
        settings.readTime = c.readTime;
        settings.lockWait = c.lockWait;
        environment->setSetting(settings);
        const auto start = std::chrono::steady_clock::now();
        size_t read = 0;
        {
            auto o = testmodel::open(model, {testmodel::sqliteDescription(path)});
            read = o.context()->executeFetchRequest(NSFetchRequest("Meal")).size();
        }
        const auto took = std::chrono::steady_clock::now() - start;
        release.join();
        EXPECT_EQ(read, c.meals);
        // Whoever read waited for the writer; whoever gave up waited its whole bound first.
        EXPECT_GE(took, c.meals ? held : std::min(c.readTime, c.lockWait));
    }
}

// A writer that closes its last connection removes its log and log index: a reader that looked at
// the files just before opens them just after, and looks again.
TEST(StoreFromElsewhere, FilesThatChangeBetweenLookingAndOpeningAreLookedAtAgain) {
    const std::pair<const char*, bool> cases[] = {
        {"nothing changes", false},
        {"the writer closes meanwhile", true},
    };
    for (const auto& [what, writerCloses] : cases) {
        SCOPED_TRACE(what);
        TempDir dir;
        auto model = testmodel::loadModel(dir);
        const std::string path = dir.file("Test.sqlite");
        makeMeals(model, path);
        ASSERT_TRUE(std::filesystem::exists(path + "-wal"));
        ASSERT_TRUE(std::filesystem::exists(path + "-shm"));

        testsupport::ScopedEnvironment environment;
        StoreSettings settings;
        settings.opensExistingStoresForReadingOnly = true;
        int looks = 0;
        settings.afterLookingAtFiles = [&, writerCloses = writerCloses](const std::string& looked) {
            EXPECT_EQ(looked, path);
            if (++looks > 1 || !writerCloses) return;
            // A writer without a log to keep: the last to close, it copies the log into the file
            // and removes log and index.
            { RawDB(path).value("SELECT count(*) FROM ZMEAL"); }
            ASSERT_FALSE(std::filesystem::exists(path + "-wal"));
        };
        environment->setSetting(settings);
        auto o = testmodel::open(model, {testmodel::sqliteDescription(path)});
        ASSERT_FALSE(o.errors.at(0).has_value()) << o.errors[0]->description();
        EXPECT_EQ(o.context()->countForFetchRequest(NSFetchRequest("Meal")), 400u);
        EXPECT_EQ(looks, writerCloses ? 2 : 1);
    }
}

// The completion of an asynchronous add reports the store's failure (the log line that says a
// store is absent): whatever a fetch answers comes after it.
TEST(StoreFromElsewhere, AFetchAnswersOnlyAfterTheCompletionsOfThePendingAdds) {
    TempDir dir;
    auto model = testmodel::loadModel(dir);
    auto container = NSPersistentContainer::persistentContainerWithName("Test", model);
    auto missing = testmodel::sqliteDescription(dir.file("no/such/folder/Test.sqlite"));
    missing.setShouldAddStoreAsynchronously(true);
    container->setPersistentStoreDescriptions({missing});

    std::mutex m;
    std::condition_variable answered;
    bool fetched = false;
    std::vector<std::string> events;
    container->loadPersistentStoresWithCompletionHandler([&](const NSPersistentStoreDescription&, const std::optional<NSError>& e) {
        EXPECT_TRUE(e.has_value());
        std::unique_lock lock(m);
        // Gives a fetch that does not wait for this completion the time to answer first; one that
        // waits is not answered, and this goes on after a while.
        answered.wait_for(lock, std::chrono::milliseconds(500), [&] { return fetched; });
        events.push_back("completion");
    });
    EXPECT_TRUE(container->viewContext()->executeFetchRequest(NSFetchRequest("Meal")).empty());
    {
        std::lock_guard lock(m);
        fetched = true;
        events.push_back("fetch answered");
    }
    answered.notify_all();
    container.reset();  // waits for the loading queue
    EXPECT_EQ(events, (std::vector<std::string>{"completion", "fetch answered"}));
}

TEST(StoreFromElsewhere, AReadingProcessLoadsNoStoreFromTheDefaultLocation) {
    for (bool planted : {false, true}) {
        SCOPED_TRACE(planted ? "a store planted there" : "nothing there");
        TempDir dir;
        auto model = testmodel::loadModel(dir);
        testsupport::ScopedEnvironment environment;
        const char* previous = std::getenv("XDG_DATA_HOME");
        const std::string saved = previous ? previous : "";
        setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
        const std::string folder = dir.file("data/quorvane/Application Support");
        if (planted) {
            std::filesystem::create_directories(folder);
            makeDiary(model, folder + "/Test.sqlite");
        }
        const std::string before = planted ? bytesOf(folder + "/Test.sqlite") : std::string();

        NSPersistentStore::setOpensExistingStoresForReadingOnly(true);
        auto container = NSPersistentContainer::persistentContainerWithName("Test", model);
        ASSERT_EQ(container->persistentStoreDescriptions().at(0).URL(), folder + "/Test.sqlite");
        std::vector<std::optional<NSError>> errors;
        container->loadPersistentStoresWithCompletionHandler(
            [&](const NSPersistentStoreDescription&, const std::optional<NSError>& e) { errors.push_back(e); });
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].has_value());
        EXPECT_TRUE(container->viewContext()->executeFetchRequest(NSFetchRequest("Meal")).empty());
        EXPECT_EQ(std::filesystem::exists(dir.file("data")), planted);
        if (planted) {
            EXPECT_TRUE(bytesOf(folder + "/Test.sqlite") == before);
        }
        if (previous) setenv("XDG_DATA_HOME", saved.c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
    }
}
