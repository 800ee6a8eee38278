/*
 * Tests the data store utility against real SQLite files in a per-test container. It covers the
 * two file stores and their options, when the simulated account status turns on CloudKit
 * mirroring, the shared disk and in-memory instances, and a Documents folder that is missing,
 * cannot be made or appears during a race. It also covers damaged store files, the fetch, count
 * and delete helpers, the thread rules of the background helpers, and backup, restore and restart.
 * The ContainerTest fixture supplies documents(), seedOrFail, openUtility and openQueries. runSQL
 * changes the seeded files beneath the utility to damage them or to make saves fail. LogCapture
 * collects log lines so each test can assert exactly which messages were written.
 */
#include "tests/store/StoreTestSupport.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/ScopedVariables.h"

#include "store/JuskDay.h"
#include "store/JuskFasting.h"

#include "platform/coredata/NSPersistentStore.h"
#include "platform/coredata/NSPredicate.h"
#include "platform/foundation/NSLog.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

using cloudkit::CKAccountStatus;
using cloudkit::CKContainer;
using foundation::LogCapture;

namespace {

// Runs SQL on a store file directly, as a damaged or altered file would be made by anyone else.
void runSQL(const std::filesystem::path& file, const std::string& sql) {
    // sqlite3_open creates the file if it is absent, so a wrong path gives an empty database
    // rather than an error. ASSERT_EQ inside this void helper returns only from runSQL, so the
    // calling test keeps running after a failed open.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

// Counts the lines that start with prefix. rfind starting at position 0 can only match at index 0,
// so it works as a starts-with test. An empty prefix counts every line.
size_t countLinesStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// Builds a seed document with count open fasting records whose uuids run f0 to f(count-1). A comma
// is added before every item except the first. For example, fastings(2) gives the objects for "f0"
// and "f1", and fastings(0) gives an empty array.
std::string fastings(int count) {
    std::string list;
    for (int i = 0; i < count; ++i) list += std::string(i ? "," : "") + R"({"uuid": "f)" + std::to_string(i) + R"(", "isFastEnded": false})";
    return R"({"store": {"JuskFasting": [)" + list + "]}}";
}

// An empty subclass that gives these tests their own suite name on top of the container fixture.
class DatastoreUtilityTest : public storetest::ContainerTest {};

// The local description comes first and has no options. The cloud description comes second and has
// history tracking and remote-change notifications turned on. Every description migrates, infers
// mappings and loads asynchronously.
TEST_F(DatastoreUtilityTest, TwoStoreFilesInTheGroupsDocuments) {
    auto utility = openUtility();
    const auto& d = utility->persistentContainer()->persistentStoreDescriptions();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].URL(), (documents() / "JuskLocal.sqlite").string());
    EXPECT_EQ(d[0].configuration(), "Local");
    EXPECT_EQ(d[1].URL(), (documents() / "Jusk.sqlite").string());
    EXPECT_EQ(d[1].configuration(), "Cloud");
    for (const auto& description : d) {
        EXPECT_TRUE(description.shouldMigrateStoreAutomatically());
        EXPECT_TRUE(description.shouldInferMappingModelAutomatically());
        EXPECT_TRUE(description.shouldAddStoreAsynchronously());
    }
    EXPECT_TRUE(d[0].options().empty());
    EXPECT_TRUE(d[1].options().at(coredata::NSPersistentHistoryTrackingKey).boolValue());
    EXPECT_TRUE(d[1].options().at(coredata::NSPersistentStoreRemoteChangeNotificationPostOptionKey).boolValue());

    // Once loaded, the records of each configuration go to their own file.
    utility->insertNewObjectWithEntityName("FoodImageData", nullptr);
    utility->insertNewObjectWithEntityName("JuskDay", nullptr);
    utility->saveContext();
    // A view context without changes shows that the save was written, not just left pending.
    EXPECT_FALSE(utility->persistentContainer()->viewContext()->hasChanges());
    EXPECT_TRUE(std::filesystem::exists(documents() / "JuskLocal.sqlite"));
    EXPECT_TRUE(std::filesystem::exists(documents() / "Jusk.sqlite"));
}

TEST_F(DatastoreUtilityTest, MirroringOnlyWithAnAvailableAccount) {
    // Each account status is paired with whether the cloud description should gain CloudKit
    // container options. Only an available account mirrors.
    const std::pair<CKAccountStatus, bool> cases[] = {
        {CKAccountStatus::CKAccountStatusCouldNotDetermine, false}, {CKAccountStatus::CKAccountStatusAvailable, true},
        {CKAccountStatus::CKAccountStatusRestricted, false},        {CKAccountStatus::CKAccountStatusNoAccount, false},
        {CKAccountStatus::CKAccountStatusTemporarilyUnavailable, false},
    };
    for (const auto& [status, mirrored] : cases) {
        // The simulated answer is a status and an optional error. Here no error is given, so the
        // check itself writes nothing to the log.
        CKContainer::setSimulatedAnswer({status, std::nullopt});
        auto utility = openUtility();
        // The account check returns the raw integer of the status enum, so the cast makes the two
        // sides comparable.
        EXPECT_EQ(utility->fetchAccountStatusSynchronouslyForContainer("iCloud.com.quorvane.tracker"), static_cast<int64_t>(status));
        const auto& cloud = utility->persistentContainer()->persistentStoreDescriptions().at(1);
        // Streams the status so that a failed case names which status it was.
        ASSERT_EQ(cloud.cloudKitContainerOptions().has_value(), mirrored) << static_cast<int>(status);
        if (mirrored) {
            EXPECT_EQ(cloud.cloudKitContainerOptions()->containerIdentifier(), "iCloud.com.quorvane.tracker");
        }
    }
}

// With neither a status nor an error, the account check gets no answer and times out. The only log
// line is the timeout, no mirroring is set up, and the seeded day can still be read by date.
TEST_F(DatastoreUtilityTest, AccountCheckTimesOutAndTheStoreStillOpens) {
    seedOrFail(R"({"store": {"JuskDay": [{"date": "today", "currentCalories": 1200}]}})");
    CKContainer::setSimulatedAnswer({std::nullopt, std::nullopt});
    LogCapture log;
    auto queries = openQueries();
    EXPECT_EQ(log.lines(), std::vector<std::string>{"[CloudKit] accountStatusWithCompletionHandler timed out."});
    EXPECT_FALSE(queries->datastoreUtility()->persistentContainer()->persistentStoreDescriptions().at(1).cloudKitContainerOptions());
    auto day = queries->getDayWithDate(foundation::NSDate::fromISO8601("2026-12-14T00:00:00Z"));
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->currentCalories().doubleValue(), 1200);
}

TEST_F(DatastoreUtilityTest, AccountErrorIsLogged) {
    // A status that comes with an error produces exactly one line. It carries the error text after
    // a fixed prefix.
    CKContainer::setSimulatedAnswer({CKAccountStatus::CKAccountStatusNoAccount, cloudkit::CKError{"CKErrorDomain", 9, "Not Authenticated"}});
    LogCapture log;
    auto utility = openUtility();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("[CloudKit] accountStatus error: ", 0), 0u);
    EXPECT_NE(log.lines()[0].find("Not Authenticated"), std::string::npos);
}

TEST_F(DatastoreUtilityTest, SharedInstanceIsBuiltOnce) {
    // An error with every answer makes each account check visible in the log.
    CKContainer::setSimulatedAnswer({CKAccountStatus::CKAccountStatusNoAccount, cloudkit::CKError{"CKErrorDomain", 3, "Network Unavailable"}});
    LogCapture log;
    auto first = DatastoreUtility::shared();
    auto second = DatastoreUtility::shared();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->persistentContainer(), second->persistentContainer());
    EXPECT_EQ(countLinesStartingWith(log.lines(), "[CloudKit] accountStatus error: "), 1u);
    // The widget store manager is built on the same shared utility, not a second one.
    EXPECT_EQ(WidgetPersistentStore::sharedManager()->datastoreUtility(), first);
    // Let the stores finish loading while this test's container still exists.
    EXPECT_EQ(first->countObjectsWithEntityName("JuskDay", std::nullopt), 0u);
}

TEST_F(DatastoreUtilityTest, InMemoryStoreWithoutAccountCheck) {
    CKContainer::setSimulatedAnswer({std::nullopt, std::nullopt});  // a check would wait and log
    LogCapture log;
    auto utility = DatastoreUtility::initInMemoryStore(true);
    const auto& d = utility->persistentContainer()->persistentStoreDescriptions();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].type(), coredata::NSInMemoryStoreType);
    EXPECT_EQ(d[0].URL(), "/dev/null");
    utility->insertNewObjectWithEntityName("JuskDay", nullptr);
    utility->saveContext();
    EXPECT_EQ(utility->countObjectsWithEntityName("JuskDay", std::nullopt), 1u);
    EXPECT_TRUE(log.lines().empty());
    // The Documents folder was never created, so the in-memory store touches no file.
    EXPECT_FALSE(std::filesystem::exists(documents()));
}

TEST_F(DatastoreUtilityTest, SharedInMemoryInstanceIsOnePerEnvironmentAndMakesNoFile) {
    CKContainer::setSimulatedAnswer({std::nullopt, std::nullopt});  // a check would wait and log
    LogCapture log;
    // sharedInMemory returns one instance per environment. Repeated calls give the same pointer,
    // and the record saved through it is visible on a later call.
    auto first = DatastoreUtility::sharedInMemory();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(DatastoreUtility::sharedInMemory(), first);
    const auto& d = first->persistentContainer()->persistentStoreDescriptions();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].type(), coredata::NSInMemoryStoreType);
    EXPECT_EQ(d[0].URL(), "/dev/null");
    first->insertNewObjectWithEntityName("JuskFasting", nullptr);
    first->saveContext();
    EXPECT_EQ(DatastoreUtility::sharedInMemory()->countObjectsWithEntityName("JuskFasting", std::nullopt), 1u);
    EXPECT_TRUE(log.lines().empty());
    // An empty container directory shows that neither store files nor Documents were created.
    EXPECT_TRUE(std::filesystem::is_empty(container.path()));

    // Another environment makes its own, empty one; this one's comes back with it.
    {
        // Inside this scope another environment is current, so sharedInMemory builds a fresh
        // instance with no records. Leaving the scope brings back the first instance.
        testsupport::ScopedEnvironment other;
        auto second = DatastoreUtility::sharedInMemory();
        EXPECT_NE(second, first);
        EXPECT_EQ(DatastoreUtility::sharedInMemory(), second);
        EXPECT_EQ(second->countObjectsWithEntityName("JuskFasting", std::nullopt), 0u);
    }
    EXPECT_EQ(DatastoreUtility::sharedInMemory(), first);

    // The disk instance is another one, on the files, which do not hold the in-memory record.
    CKContainer::setSimulatedAnswer({CKAccountStatus::CKAccountStatusNoAccount, std::nullopt});
    auto disk = DatastoreUtility::shared();
    EXPECT_NE(disk, first);
    EXPECT_NE(disk->persistentContainer(), first->persistentContainer());
    EXPECT_EQ(disk->persistentContainer()->persistentStoreDescriptions().size(), 2u);
    // The disk stores do not see the fasting record saved in memory, and the in-memory instance
    // still holds its own.
    EXPECT_EQ(disk->countObjectsWithEntityName("JuskFasting", std::nullopt), 0u);
    EXPECT_EQ(DatastoreUtility::sharedInMemory(), first);
    EXPECT_EQ(first->countObjectsWithEntityName("JuskFasting", std::nullopt), 1u);
}

TEST_F(DatastoreUtilityTest, ExistingDocumentsFolderIsLeftAlone) {
    // The folder and a user file exist before the utility opens. No log line and a kept file show
    // that creation is skipped or harmless when the folder is already there.
    std::filesystem::create_directories(documents());
    std::ofstream(documents() / "keep.txt") << "mine";
    LogCapture log;
    auto utility = openUtility();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(std::filesystem::exists(documents() / "keep.txt"));
}

TEST_F(DatastoreUtilityTest, DocumentsThatCannotBeCreated) {
    // The group's container is a file, so no folder can be made in it; the platform's default store
    // then stands in.
    std::ofstream(scratch / "group") << "not a folder";
    // Pointing the container at a plain file makes any attempt to create Documents beneath it
    // fail.
    foundation::NSFileManager::defaultManager().setContainerOverride(scratch / "group");
    testsupport::TempDir dataHome;
    // getenv's pointer may be invalidated by the setenv call that follows, so the old value is
    // copied into a string first.
    const char* previous = std::getenv("XDG_DATA_HOME");
    const std::string saved = previous ? previous : "";
    ::setenv("XDG_DATA_HOME", dataHome.path().c_str(), 1);
    {
        LogCapture log;
        auto queries = openQueries();
        // With no Documents folder, a single default description replaces the two file stores, and
        // every query answers empty.
        EXPECT_EQ(queries->datastoreUtility()->persistentContainer()->persistentStoreDescriptions().size(), 1u);
        EXPECT_EQ(queries->getDayWithDate(foundation::NSDate::fromISO8601("2026-12-14T00:00:00Z")), nullptr);
        EXPECT_TRUE(queries->getNonCompleteFastings().empty());
        EXPECT_TRUE(queries->fetchRecentMeals().empty());
        // Releasing the queries lets the store-loading completions finish, so their log lines are
        // present before the log is read.
        queries.reset();
        // The default store may load or fail to; either way nothing else is reported.
        ASSERT_FALSE(log.lines().empty());
        EXPECT_EQ(log.lines()[0].rfind("Failed to create Documents directory: ", 0), 0u) << log.lines()[0];
        EXPECT_EQ(countLinesStartingWith(log.lines(), "Failed to create Documents directory: "), 1u);
        // Every line is either the single creation failure or a load error; no other kind of line
        // appears.
        EXPECT_EQ(countLinesStartingWith(log.lines(), "Failed to create Documents directory: ") +
                      countLinesStartingWith(log.lines(), "Unresolved error "),
                  log.lines().size());
    }
    // Restores the variable after the log scope closes, and removes it if it was unset before.
    if (previous) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
}

// A process that only reads makes Documents in a container that exists, and a Documents that a
// neighbour made between the look and the creation counts as made: the container's stores are
// tried, with nothing logged. A missing container is left missing, with one line, and the
// platform's default store stands in.
TEST_F(DatastoreUtilityTest, DocumentsMadeByANeighbourCountsAsMade) {
    testsupport::TempDir dataHome;
    testsupport::ScopedVariables variables;
    // Redirects the default store's location to a temporary folder for the cases that fall back to
    // it.
    variables.set("XDG_DATA_HOME", dataHome.path().c_str());
    // Existing store files are opened for reading only, so the process acts as a reader, as the
    // comment above this test describes.
    coredata::NSPersistentStore::setOpensExistingStoresForReadingOnly(true);
    // Seeds the fixture container's Documents, which is the one used by the race case. The other
    // two groups hold no seeded data.
    seedOrFail(fastings(1));
    // A container that exists but has no Documents folder inside it.
    std::filesystem::create_directories(scratch / "without-documents");

    struct Case {
        const char* what;
        std::filesystem::path group;
        bool raced;     // the first look at Documents finds nothing, though it is there
        bool made;      // the stores are described in the group's Documents
        size_t fasts;   // what the queries read
    };
    // Worked cases. A missing container gets no Documents, keeps one default description and reads
    // 0 fasts. An existing container gets Documents made, with two empty stores, and reads 0. In
    // the race case the first status check on the seeded Documents reports ENOENT, creation then
    // finds the folder already there, and the seeded store reads 1 fast.
    const Case cases[] = {
        {"container missing", scratch / "missing", false, false, 0},
        {"container without Documents", scratch / "without-documents", false, true, 0},
        {"Documents appearing between the look and the creation", container.path(), true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        foundation::NSFileManager::defaultManager().setContainerOverride(c.group);
        // A fresh file-system hook is installed on each iteration, so an unused failOnce cannot
        // carry over to the next case.
        auto files = testsupport::FaultyFileSystem::install();
        // Only the first status call on this exact path fails. Later calls see the folder that
        // really exists.
        if (c.raced) files->failOnce(testsupport::FaultyFileSystem::Operation::status, c.group / "Documents", ENOENT);
        LogCapture log;
        auto queries = openQueries();
        const auto& d = queries->datastoreUtility()->persistentContainer()->persistentStoreDescriptions();
        if (c.made) {
            ASSERT_EQ(d.size(), 2u);
            EXPECT_EQ(d[0].URL(), (c.group / "Documents" / "JuskLocal.sqlite").string());
            EXPECT_EQ(d[1].URL(), (c.group / "Documents" / "Jusk.sqlite").string());
        } else {
            EXPECT_EQ(d.size(), 1u);
        }
        EXPECT_EQ(queries->getNonCompleteFastings().size(), c.fasts);
        queries.reset();
        EXPECT_EQ(std::filesystem::is_directory(c.group / "Documents"), c.made);
        // The check requires the container to exist exactly when Documents was made, so a missing
        // container stays missing.
        EXPECT_EQ(std::filesystem::exists(c.group), c.made);
        // A missing container is reported once; stores that are not there (the default one, or
        // those of a Documents just made) are each reported as failing to load.
        EXPECT_EQ(countLinesStartingWith(log.lines(), "Failed to create Documents directory: "), c.made ? 0u : 1u);
        EXPECT_EQ(countLinesStartingWith(log.lines(), "Failed to create Documents directory: ") +
                      countLinesStartingWith(log.lines(), "Unresolved error "),
                  log.lines().size());
        // Stores that are there load without a word.
        if (c.fasts > 0) {
            // Only the race case has seeded stores, and it leaves the log completely empty.
            EXPECT_EQ(log.lines(), std::vector<std::string>{});
        }
    }
}

// A damaged cloud store: one line, the queries answer empty, and the local store still works.
TEST_F(DatastoreUtilityTest, DamagedCloudStoreAnswersEmpty) {
    // The lambda works out the path each time it is called, so each damage step uses the fixture's
    // current Documents location.
    const auto cloud = [this] { return documents() / "Jusk.sqlite"; };
    const std::pair<const char*, std::function<void()>> damages[] = {
        {"random bytes",
         [&] {
             // The write-ahead log and shared-memory files are removed so that only the
             // overwritten main file is left for the store to read.
             std::filesystem::remove(cloud().string() + "-wal");
             std::filesystem::remove(cloud().string() + "-shm");
             std::ofstream out(cloud(), std::ios::binary | std::ios::trunc);
             // A fixed starting value with shift-and-xor steps gives the same 8192 pseudo-random
             // bytes on every run, so the damage is repeatable.
             uint32_t x = 2463534242u;
             for (int i = 0; i < 8192; ++i) {
                 x ^= x << 13, x ^= x >> 17, x ^= x << 5;
                 out.put(static_cast<char>(x));
             }
         }},
        {"truncated",
         [&] {
             // A TRUNCATE checkpoint copies the write-ahead log into the main file and empties the
             // log. Cutting the main file afterwards therefore removes committed data, not just
             // unmerged changes.
             runSQL(cloud(), "PRAGMA wal_checkpoint(TRUNCATE);");
             std::filesystem::remove(cloud().string() + "-wal");
             std::filesystem::remove(cloud().string() + "-shm");
             // Cuts the main file to its first 1000 bytes.
             std::filesystem::resize_file(cloud(), 1000);
         }},
        {"schema without a column", [&] { runSQL(cloud(), "ALTER TABLE ZJUSKFASTING DROP COLUMN ZUUID;"); }},
    };
    for (const auto& [name, damage] : damages) {
        // Each damage starts from a freshly seeded folder, so the previous damage does not carry
        // into the next case.
        std::filesystem::remove_all(documents());
        seedOrFail(R"({"store": {"JuskDay": [{"date": "today"}], "JuskFasting": [{"uuid": "f", "isFastEnded": false}],
                                 "FoodImageData": [{"imgURL": "https://x/1.png"}]}})");
        damage();
        LogCapture log;
        auto queries = openQueries();
        // The day and fasting records come from the damaged cloud store and read as empty.
        // Favourite foods answer empty as well.
        EXPECT_TRUE(queries->getNonCompleteFastings().empty()) << name;
        EXPECT_EQ(queries->getDayWithDate(foundation::NSDate::fromISO8601("2026-12-14T00:00:00Z")), nullptr) << name;
        EXPECT_TRUE(queries->fetchFavoriteFoods().empty()) << name;
        // The image record is held in the local store, which still loads and counts one.
        EXPECT_EQ(queries->datastoreUtility()->countObjectsWithEntityName("FoodImageData", std::nullopt), 1u) << name;
        // The load completions run on the container's queue; releasing the container waits for them.
        queries.reset();
        // Exactly one load error is logged per damage, for the cloud store alone.
        EXPECT_EQ(countLinesStartingWith(log.lines(), "Unresolved error "), 1u) << name;
    }
}

TEST_F(DatastoreUtilityTest, DamagedLocalStoreLeavesTheCloudStoreAnswering) {
    seedOrFail(R"({"store": {"JuskFasting": [{"uuid": "f", "isFastEnded": false}]}})");
    std::filesystem::remove(documents() / "JuskLocal.sqlite-wal");
    std::filesystem::remove(documents() / "JuskLocal.sqlite-shm");
    // Replaces the local store with 5000 'x' bytes after removing its log files. The cloud fasting
    // record still reads, while local entities count 0.
    std::ofstream(documents() / "JuskLocal.sqlite", std::ios::trunc) << std::string(5000, 'x');
    LogCapture log;
    auto queries = openQueries();
    ASSERT_EQ(queries->getNonCompleteFastings().size(), 1u);
    EXPECT_EQ(queries->datastoreUtility()->countObjectsWithEntityName("FoodImageData", std::nullopt), 0u);
    queries.reset();
    EXPECT_EQ(countLinesStartingWith(log.lines(), "Unresolved error "), 1u);
}

TEST_F(DatastoreUtilityTest, LastObjectAndLimits) {
    auto empty = openUtility();
    // An empty store gives an empty list rather than a null entry.
    EXPECT_TRUE(empty->getLastObject("JuskFasting").empty());

    seedOrFail(fastings(60));
    auto utility = openUtility();
    // After 60 seeds, the last object is the single record "f59", the one seeded last.
    auto last = utility->getLastObject("JuskFasting");
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0]->stringForKey("uuid"), "f59");
    // A fetch limit of 50 caps the result. Without a limit, both the normal and the fault fetch
    // return all 60. An unknown entity yields an empty list.
    EXPECT_EQ(utility->fetchObjectsWithEntityName("JuskFasting", std::nullopt, std::nullopt,
                                                  foundation::NSNumber::withInteger(50), false).size(), 50u);
    EXPECT_EQ(utility->fetchObjectsWithEntityName("JuskFasting", std::nullopt, std::nullopt).size(), 60u);
    EXPECT_EQ(utility->fetchObjectsAsFaults(false, "JuskFasting", std::nullopt, std::nullopt).size(), 60u);
    EXPECT_TRUE(utility->fetchObjectsWithEntityName("NoSuchEntity", std::nullopt, std::nullopt).empty());
}

TEST_F(DatastoreUtilityTest, CountingWithoutContextOrEntity) {
    auto utility = openUtility();
    LogCapture log;
    // A null context and an unknown entity each return 0 and log their own line, in the order they
    // were called.
    EXPECT_EQ(utility->countObjectsWithContext(nullptr, "JuskDay", std::nullopt), 0u);
    EXPECT_EQ(utility->countObjectsWithContext(utility->persistentContainer()->viewContext(), "NoSuchEntity", std::nullopt), 0u);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"[CoreData] countObjectsWithContext: Context is nil",
                                                     "[CoreData] countObjectsWithContext: entityDescription is nil"}));
}

// On the main thread every background helper refuses. Fetches return nullopt, create and
// fetch-by-ID return null, and delete does nothing. Each writes one line, and fetch-by-ID reuses
// the fetch message.
TEST_F(DatastoreUtilityTest, BackgroundHelpersRefuseTheMainThread) {
    seedOrFail(fastings(3));
    auto utility = openUtility();
    auto object = utility->fetchObjectsWithEntityName("JuskFasting", std::nullopt, std::nullopt).at(0);
    LogCapture log;
    EXPECT_FALSE(utility->backgroundFetchEntity("JuskFasting", std::nullopt, std::nullopt).has_value());
    EXPECT_FALSE(utility->backgroundReadOnlyFetchEntity("JuskFasting", std::nullopt, std::nullopt).has_value());
    EXPECT_EQ(utility->backgroundCreateEntity("JuskFasting"), nullptr);
    utility->backgroundDeleteEntity(object);
    EXPECT_EQ(utility->backgroundFetchObjectWithObjectID(object->objectID()), nullptr);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "Error: Attempt to do a background fetch in the main thread!",
                               "Error: Attempt to do a background fetch in the main thread!",
                               "Error: Attempt to create object in the background context in the main thread!",
                               "Error: Attempt to do a background delete in the main thread!",
                               "Error: Attempt to do a background fetch in the main thread!",
                           }));

    // Off the main thread they work on their own contexts.
    std::optional<DatastoreUtility::ObjectList> fetched;
    coredata::NSManagedObjectPtr found;
    // Run on a separate thread, the same helpers work. The predicate picks only "f1", and the
    // object fetched by ID belongs to a context other than the view context.
    std::thread([&] {
        fetched = utility->backgroundFetchEntity("JuskFasting", coredata::NSPredicate::predicateWithFormat("uuid == %@", "f1"),
                                                 std::nullopt);
        found = utility->backgroundFetchObjectWithObjectID(object->objectID());
    }).join();
    ASSERT_TRUE(fetched.has_value());
    ASSERT_EQ(fetched->size(), 1u);
    ASSERT_NE(found, nullptr);
    EXPECT_NE(found->managedObjectContext(), object->managedObjectContext());
}

TEST_F(DatastoreUtilityTest, BackgroundPerformSavesAndCompletes) {
    auto utility = openUtility();
    std::mutex mutex;
    std::condition_variable done;
    bool completed = false;
    // The completion sets the flag under the mutex and notifies. The predicate wait covers both
    // spurious wakeups and a completion that finishes before the wait starts.
    utility->backgroundPerform(
        [&] { utility->backgroundReadWriteContext()->insertNewObjectForEntityForName("JuskFasting"); },
        [&] {
            std::lock_guard lock(mutex);
            completed = true;
            done.notify_all();
        });
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return completed; });
    lock.unlock();
    // A new utility reads from disk, so a count of one proves the background insert was saved.
    EXPECT_EQ(openUtility()->countObjectsWithEntityName("JuskFasting", std::nullopt), 1u);
}

// Both performs, each on its own background context: the call returns before the work starts; then
// the block runs, its changes are saved, and the completion comes last. A save that fails writes
// the perform's own line, and the completion still runs.
TEST_F(DatastoreUtilityTest, PerformsRunBlockSaveAndCompletionAfterReturning) {
    using Perform = void (DatastoreUtility::*)(std::function<void()>, std::function<void()>);
    using Context = DatastoreUtility::ContextPtr (DatastoreUtility::*)();
    // Pointers to members let one loop run both performs together with their own context getter
    // and save-error prefix.
    struct Case {
        const char* what;
        Perform perform;
        Context context;
        const char* saveErrorLine;
    } cases[] = {
        {"read-write", &DatastoreUtility::backgroundPerform, &DatastoreUtility::backgroundReadWriteContext,
         "Error: Background context saving error: "},
        {"read-only", &DatastoreUtility::backgroundReadOnlyPerform, &DatastoreUtility::backgroundReadOnlyContext,
         "Error: Background charts context saving error: "},
    };
    for (const auto& c : cases) {
        // Each perform runs once with a working save and once with a save that fails.
        for (const bool saveFails : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (saveFails ? ", the save fails" : ""));
            std::filesystem::remove_all(documents());
            seedOrFail(fastings(1));
            if (saveFails) {
                // The trigger aborts every insert into the fasting table, so the background save
                // fails with the text "refused".
                runSQL(documents() / "Jusk.sqlite",
                       "CREATE TRIGGER refuse BEFORE INSERT ON ZJUSKFASTING BEGIN SELECT RAISE(ABORT, 'refused'); END;");
            }
            auto utility = openUtility();
            auto context = (utility.get()->*c.context)();
            ASSERT_NE(context, nullptr);

            std::mutex mutex;
            std::condition_variable changed;
            std::vector<std::string> events;
            bool completed = false;
            // Appends an event under the mutex and wakes the waiting thread, so the order of
            // events is recorded across threads.
            auto note = [&](std::string event) {
                std::lock_guard lock(mutex);
                events.push_back(std::move(event));
                changed.notify_all();
            };
            // The promise is set only after the perform call has returned. If the block ran inside
            // the call, its wait would time out after 5 s and it would record "block before the
            // call returned".
            std::promise<void> returned;
            std::shared_future<void> hasReturned = returned.get_future().share();
            LogCapture log;
            (utility.get()->*c.perform)(
                [&, hasReturned] {
                    const bool after = hasReturned.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
                    context->insertNewObjectForEntityForName("JuskFasting");
                    note(after ? "block" : "block before the call returned");
                },
                [&] {
                    // A failed save leaves the insert pending, which the completion reports as
                    // unsaved changes.
                    note(context->hasChanges() ? "completion with unsaved changes" : "completion");
                    std::lock_guard lock(mutex);
                    completed = true;
                });
            note("returned");
            returned.set_value();
            {
                std::unique_lock lock(mutex);
                // A completion that has not arrived within 20 s fails the test.
                ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return completed; }));
            }
            const std::string completion = saveFails ? "completion with unsaved changes" : "completion";
            EXPECT_EQ(events, (std::vector<std::string>{"returned", "block", completion}));
            ASSERT_EQ(countLinesStartingWith(log.lines(), c.saveErrorLine), saveFails ? 1u : 0u);
            EXPECT_EQ(log.lines().size(), saveFails ? 1u : 0u);
            if (saveFails) {
                EXPECT_NE(log.lines()[0].find("refused"), std::string::npos) << log.lines()[0];
            }
            // One seeded record plus the inserted one gives 2 after a good save. A refused save
            // leaves only the seeded 1.
            EXPECT_EQ(openUtility()->countObjectsWithEntityName("JuskFasting", std::nullopt), saveFails ? 1u : 2u);
        }
    }
}

TEST_F(DatastoreUtilityTest, DeletingOffTheMainThreadIsNotSaved) {
    seedOrFail(fastings(2));
    auto utility = openUtility();
    auto objects = utility->fetchObjectsWithEntityName("JuskFasting", std::nullopt, std::nullopt);
    LogCapture log;
    // Off the main thread, deleteObject marks the deletion but refuses to save. The view context
    // keeps the change and the file still holds 2 records.
    std::thread([&] { utility->deleteObject(objects[0]); }).join();
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Error: Attempt to save main context in the background thread!"});
    EXPECT_TRUE(utility->persistentContainer()->viewContext()->hasChanges());
    EXPECT_EQ(openUtility()->countObjectsWithEntityName("JuskFasting", std::nullopt), 2u);

    // The main-thread save writes both pending deletions, so the file goes from 2 to 0.
    utility->deleteObject(objects[1]);  // on the main thread: saved, with the pending deletion
    EXPECT_EQ(openUtility()->countObjectsWithEntityName("JuskFasting", std::nullopt), 0u);
}

// The first run deletes 250 records with no log line. For the second run, 250 records in batches
// of 100 give f0–f99, f100–f199 and f200–f249. The trigger on f230 falls in the third batch, so
// exactly f200–f249 remain, which assumes deletion follows seed order.
TEST_F(DatastoreUtilityTest, DeleteAllSavesInBatchesOfAHundred) {
    seedOrFail(fastings(250));
    {
        LogCapture log;
        auto utility = openUtility();
        utility->deleteAll("JuskFasting");
        EXPECT_TRUE(log.lines().empty());
        EXPECT_EQ(openUtility()->countObjectsWithEntityName("JuskFasting", std::nullopt), 0u);
    }

    // Make the third batch fail: it must hold exactly the last 50 records, and the first two stay deleted.
    std::filesystem::remove_all(documents());
    seedOrFail(fastings(250));
    runSQL(documents() / "Jusk.sqlite",
           "CREATE TRIGGER keep BEFORE DELETE ON ZJUSKFASTING WHEN old.ZUUID = 'f230' "
           "BEGIN SELECT RAISE(ABORT, 'kept'); END;");
    LogCapture log;
    openUtility()->deleteAll("JuskFasting");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("Error deleting JuskFasting - error:", 0), 0u) << log.lines()[0];
    auto check = openUtility();
    auto left = check->fetchObjectsWithEntityName("JuskFasting", std::nullopt, std::nullopt);
    ASSERT_EQ(left.size(), 50u);
    EXPECT_EQ(left.front()->stringForKey("uuid"), "f200");
    EXPECT_EQ(left.back()->stringForKey("uuid"), "f249");
}

TEST_F(DatastoreUtilityTest, DeleteAllDataEmptiesEveryEntity) {
    // The meal is linked to the day through the "d" ref. All three entities, across both stores,
    // must read empty after deleteAllData reports true.
    seedOrFail(R"({"store": {"JuskDay": [{"ref": "d", "date": "today"}], "JuskMeal": [{"juskDay": "d"}],
                             "FoodImageData": [{"imgURL": "x"}]}})");
    auto utility = openUtility();
    bool result = false;
    utility->deleteAllData([&](bool ok) { result = ok; });
    EXPECT_TRUE(result);
    auto check = openUtility();
    for (const char* entity : {"JuskDay", "JuskMeal", "FoodImageData"})
        EXPECT_EQ(check->countObjectsWithEntityName(entity, std::nullopt), 0u) << entity;
}

TEST_F(DatastoreUtilityTest, BackupOnceThenRefusesToOverwrite) {
    seedOrFail(fastings(5));
    auto utility = openUtility();
    // Before any backup the flag is false. The first backup returns an empty string and logs
    // nothing.
    EXPECT_FALSE(utility->isPreParseDBBackuped());
    {
        LogCapture log;
        EXPECT_EQ(utility->backupDBBeforeParseActivated(), "");
        EXPECT_TRUE(log.lines().empty());
    }
    // Only the cloud store and its log files are copied. The local store is not backed up.
    for (const char* file : {"Jusk.sqlite", "Jusk.sqlite-wal", "Jusk.sqlite-shm"})
        EXPECT_TRUE(std::filesystem::exists(documents() / "Backup" / file)) << file;
    EXPECT_FALSE(std::filesystem::exists(documents() / "Backup" / "JuskLocal.sqlite"));
    EXPECT_TRUE(utility->isPreParseDBBackuped());

    const auto size = std::filesystem::file_size(documents() / "Backup" / "Jusk.sqlite");
    LogCapture log;
    // A second backup returns a non-empty message, logs four "___ " lines, and leaves the existing
    // backup unchanged in size.
    EXPECT_NE(utility->backupDBBeforeParseActivated(), "");
    EXPECT_EQ(countLinesStartingWith(log.lines(), "___ "), 4u);
    EXPECT_EQ(std::filesystem::file_size(documents() / "Backup" / "Jusk.sqlite"), size);
}

TEST_F(DatastoreUtilityTest, RestoreBringsTheBackupBack) {
    seedOrFail(fastings(5));
    {
        auto utility = openUtility();
        // Back up five records, delete them all, then restore. The restore reports true and leaves
        // the utility without a container, so a newly opened utility reads all 5 again.
        ASSERT_EQ(utility->backupDBBeforeParseActivated(), "");
        utility->deleteAll("JuskFasting");
        bool restored = false;
        utility->manuallyMigrateDB([&](bool ok) { restored = ok; });
        EXPECT_TRUE(restored);
        EXPECT_EQ(utility->persistentContainer(), nullptr);
    }
    EXPECT_EQ(openUtility()->countObjectsWithEntityName("JuskFasting", std::nullopt), 5u);
}

TEST_F(DatastoreUtilityTest, RestartBuildsANewContainer) {
    auto utility = openUtility();
    auto container = utility->persistentContainer();
    // The background context is created once and returned on later calls. restart replaces both it
    // and the container, and the new container again has two descriptions.
    auto background = utility->backgroundReadWriteContext();
    EXPECT_EQ(utility->backgroundReadWriteContext(), background);
    utility->restart();
    EXPECT_NE(utility->persistentContainer(), container);
    EXPECT_NE(utility->backgroundReadWriteContext(), background);
    EXPECT_EQ(utility->persistentContainer()->persistentStoreDescriptions().size(), 2u);
}

}  // namespace
