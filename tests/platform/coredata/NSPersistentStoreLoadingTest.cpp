/*
 * Tests how stores load and fail to load. Damaged files, schemas that cannot be built, missing
 * folders, unknown store types and invalid models are each checked for the error code they give.
 * Other tests cover asynchronous adds, the default description a new container makes, loads that
 * must write nothing, the log being emptied on close, and a log header whose checksum is wrong.
 * makeStore builds the 400-meal store that most tests start from. Each test or case works in its
 * own TempDir. testmodel::open gives one error slot per description, in the order the descriptions
 * were given, plus a context over the loaded stores.
 */
#include "TestStore.h"

#include "tests/support/ScopedEnvironment.h"

#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

using namespace coredata;
using testmodel::RawDB;
using testmodel::TempDir;

namespace {

// A valid store with enough rows to span many pages.
std::string makeStore(const TempDir& dir, const std::shared_ptr<const NSManagedObjectModel>& model, const std::string& name) {
    // The path is only named here; the file itself is created by the save below.
    std::string path = dir.file(name);
    auto o = testmodel::open(model, {testmodel::sqliteDescription(path)});
    auto ctx = o.context();
    // Names cycle through the alphabet with i % 26, so meal 27 gets 200 'b's. That makes 400 × 200
    // = 80,000 bytes of names.
    for (int i = 0; i < 400; ++i)
        ctx->insertNewObjectForEntityForName("Meal")->setString("name", std::string(200, static_cast<char>('a' + i % 26)));
    // A failed save is reported, but the path is still returned, so later checks would then see
    // fewer rows.
    EXPECT_TRUE(ctx->save());
    return path;
}

}  // namespace

// A damaged store must fail with its own error code and name its file. The second description, in
// the "Local" configuration, must still load and serve its entities through the same context.
TEST(StoreLoading, DamagedFilesFailToLoadWithAnErrorAndTheOtherStoreStillAnswers) {
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> damage;
        int64_t code;
    };
    // The first four cases break the file at the SQLite level and expect a corrupt-file error. The
    // last three leave a readable database whose tables do not match the model, so they expect the
    // incompatible-version error.
    const Case cases[] = {
        {"random bytes",
         [](const std::string& path) {
             // The fixed seed gives the same 8192 bytes on every run, so a failing case can be
             // reproduced.
             std::mt19937 gen(7);
             std::string bytes(8192, '\0');
             for (char& c : bytes) c = static_cast<char>(gen());
             // The trunc mode replaces the whole store with the generated bytes instead of
             // overwriting only a prefix.
             std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
         },
         NSFileReadCorruptFileError},
        {"a text file",
         [](const std::string& path) { std::ofstream(path, std::ios::trunc) << "not a store\n"; },
         NSFileReadCorruptFileError},
        {"truncated to half",
         [](const std::string& path) { std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2); },
         NSFileReadCorruptFileError},
        {"truncated inside the header",
         [](const std::string& path) { std::filesystem::resize_file(path, 60); },
         NSFileReadCorruptFileError},
        {"a column missing",
         [](const std::string& path) { EXPECT_TRUE(RawDB(path).exec("ALTER TABLE ZMEAL DROP COLUMN ZQUANTITY")); },
         NSPersistentStoreIncompatibleVersionHashError},
        {"a table missing",
         [](const std::string& path) { EXPECT_TRUE(RawDB(path).exec("DROP TABLE ZFOOD")); },
         NSPersistentStoreIncompatibleVersionHashError},
        {"a database that is not a store",
         [](const std::string& path) {
             // The store is removed first, so RawDB makes a new database that holds only the notes
             // table.
             std::filesystem::remove(path);
             RawDB(path).exec("CREATE TABLE notes (x)");
         },
         NSPersistentStoreIncompatibleVersionHashError},
    };
    // Each case gets a fresh folder and model, so damage from one case never reaches the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        auto model = testmodel::loadModel(dir);
        std::string damaged = makeStore(dir, model, "Damaged.sqlite");
        // Fold the write-ahead log in so that the damage reaches the data.
        RawDB(damaged).exec("PRAGMA wal_checkpoint(TRUNCATE)");
        // With the log and shared-memory files gone, the damaged main file is the only thing the
        // load can read.
        std::filesystem::remove(damaged + "-wal");
        std::filesystem::remove(damaged + "-shm");
        // The damage comes after the checkpoint, so no later fold-in can write over it.
        c.damage(damaged);

        // The test shows sqliteDescription without a configuration giving "Cloud", which holds
        // Meal. "Local" holds Image, so the two stores share no entity.
        NSPersistentStoreDescription good(dir.file("Local.sqlite"));
        good.setConfiguration("Local");
        auto o = testmodel::open(model, {testmodel::sqliteDescription(damaged), good});
        // There is one slot per description, in the order given: index 0 is the damaged store and
        // index 1 is the good one.
        ASSERT_EQ(o.errors.size(), 2u);
        ASSERT_TRUE(o.errors[0].has_value());
        EXPECT_EQ(o.errors[0]->code(), c.code) << o.errors[0]->description();
        // NSFilePath lets a caller tell which of several files failed.
        EXPECT_EQ(*o.errors[0]->userInfo().find("NSFilePath"), damaged);
        EXPECT_FALSE(o.errors[1].has_value());
        // The failed store's entities answer nothing; the other store works.
        auto ctx = o.context();
        // Meal lives only in the failed store, so the fetch and the count return nothing instead
        // of failing.
        EXPECT_TRUE(ctx->executeFetchRequest(NSFetchRequest("Meal")).empty());
        EXPECT_EQ(ctx->countForFetchRequest(NSFetchRequest("Meal")), 0u);
        // Image belongs to the Local store, so this insert, save and fetch show that store still
        // works.
        ctx->insertNewObjectForEntityForName("Image");
        EXPECT_TRUE(ctx->save());
        EXPECT_EQ(ctx->executeFetchRequest(NSFetchRequest("Image")).size(), 1u);
    }
}

// A file that holds no table gets the schema; when a step of that fails (here a name the schema
// needs is taken by a view, which is no table), the load fails with SQLite's message and the file
// keeps none of the schema, so that it is made whole once the name is free.
TEST(StoreLoading, ASchemaThatCannotBeMadeWholeLeavesNoneOfItInTheFile) {
    const struct {
        const char* what;
        const char* taken;
    } cases[] = {
        {"a table's name", "ZMEAL"},
        {"a link index's name", "ZMEAL_ZFOOD_INDEX"},
        {"a fetch index's name", "Z_Meal_byTimestamp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        auto model = testmodel::loadModel(dir);
        std::string path = dir.file("Test.sqlite");
        // A view takes the name in sqlite_master, so the CREATE TABLE or CREATE INDEX that needs
        // that name fails.
        const std::string view = std::string("CREATE VIEW ") + c.taken + " AS SELECT 1 AS x";
        ASSERT_TRUE(RawDB(path).exec(view));
        {
            // The inner scope closes the container before RawDB inspects the file.
            auto o = testmodel::open(model, {testmodel::sqliteDescription(path)});
            ASSERT_EQ(o.errors.size(), 1u);
            ASSERT_TRUE(o.errors[0].has_value());
            EXPECT_EQ(o.errors[0]->code(), NSSQLiteError);
            // The "reason" entry carries SQLite's message, which names the object that is in the
            // way.
            const std::string* reason = o.errors[0]->userInfo().find("reason");
            ASSERT_NE(reason, nullptr);
            EXPECT_NE(reason->find(c.taken), std::string::npos) << *reason;
            EXPECT_TRUE(o.context()->executeFetchRequest(NSFetchRequest("Meal")).empty());
        }
        RawDB raw(path);
        // Only the view is left: no table or index made before the failing step survives. This
        // holds even for the index cases, where ZMEAL would already have been created.
        EXPECT_EQ(raw.rows("SELECT type, name FROM sqlite_master"),
                  (std::vector<std::vector<std::string>>{{"view", c.taken}}));
        // Dropping the view frees the name, so the next open can build the whole schema.
        ASSERT_TRUE(raw.exec(std::string("DROP VIEW ") + c.taken));
        auto o = testmodel::open(model, {testmodel::sqliteDescription(path)});
        ASSERT_FALSE(o.errors.at(0).has_value()) << o.errors[0]->description();
        o.context()->insertNewObjectForEntityForName("Meal");
        EXPECT_TRUE(o.context()->save());
        // Z_PRIMARYKEY gets one row per model entity. With this model that is 4, Image included.
        EXPECT_EQ(raw.value("SELECT count(*) FROM Z_PRIMARYKEY"), std::to_string(model->entities().size()));
        EXPECT_EQ(raw.value("SELECT count(*) FROM ZMEAL"), "1");
    }
}

// A folder that does not exist is not created, so its load fails to open. A type other than the
// known ones fails on its own, with its own code.
TEST(StoreLoading, AMissingFolderOrUnknownTypeFailsTheLoad) {
    TempDir dir;
    auto model = testmodel::loadModel(dir);
    NSPersistentStoreDescription unknownType(dir.file("x.sqlite"));
    unknownType.setType("Binary");
    // Both descriptions are loaded in one call, and each gets its own error slot.
    auto o = testmodel::open(model, {testmodel::sqliteDescription(dir.file("no/such/folder/Test.sqlite")), unknownType});
    ASSERT_EQ(o.errors.size(), 2u);
    EXPECT_EQ(o.errors[0]->code(), NSPersistentStoreOpenError);
    EXPECT_EQ(o.errors[1]->code(), NSPersistentStoreInvalidTypeError);
}

TEST(StoreLoading, AnInvalidModelFailsEveryStore) {
    TempDir dir;
    // The model file does not exist, so modelWithContentsOfURL returns a model whose isValid() is
    // false.
    auto model = NSManagedObjectModel::modelWithContentsOfURL(dir.file("Missing.momd"));
    EXPECT_FALSE(model->isValid());
    // A nullopt configuration means the description names no configuration.
    auto o = testmodel::open(model, {testmodel::sqliteDescription(dir.file("T.sqlite"), std::nullopt)});
    ASSERT_TRUE(o.errors.at(0).has_value());
    // The load stops before touching the disk, so no store file is left behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("T.sqlite")));
}

// One Food, "Salt", is saved to Test.sqlite first. Both stores are then added asynchronously, to
// check which thread the completions run on and in what order.
TEST(StoreLoading, AsynchronousAddsCompleteOncePerDescriptionOnTheLoadingQueue) {
    TempDir dir;
    auto model = testmodel::loadModel(dir);
    {
        // The seed container closes at the end of this block, before the second container opens
        // the same file.
        auto seed = testmodel::open(model, {testmodel::sqliteDescription(dir.file("Test.sqlite"))});
        seed.context()->insertNewObjectForEntityForName("Food")->setString("name", "Salt");
        ASSERT_TRUE(seed.context()->save());
    }
    auto container = NSPersistentCloudKitContainer::persistentContainerWithName("Test", model);
    auto cloud = testmodel::sqliteDescription(dir.file("Test.sqlite"));
    auto local = testmodel::sqliteDescription(dir.file("TestLocal.sqlite"), "Local");
    for (auto* d : {&cloud, &local}) d->setShouldAddStoreAsynchronously(true);
    // Local is listed before Cloud. The completions are expected in that same order.
    container->setPersistentStoreDescriptions({local, cloud});

    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> completed;
    std::vector<std::thread::id> threads;
    // The handler runs off the test thread, so the shared vectors are guarded by m. cv wakes the
    // waiting test after each completion.
    container->loadPersistentStoresWithCompletionHandler([&](const NSPersistentStoreDescription& d, const std::optional<NSError>& e) {
        std::lock_guard lock(m);
        EXPECT_FALSE(e.has_value());
        completed.push_back(*d.configuration());
        threads.push_back(std::this_thread::get_id());
        cv.notify_all();
    });
    // A fetch right away waits for the stores being added.
    auto foods = container->viewContext()->executeFetchRequest(NSFetchRequest("Food"));
    // The fetch finds the seeded Salt, which shows it waited for the Cloud store to be added.
    ASSERT_EQ(foods.size(), 1u);
    std::unique_lock lock(m);
    // The predicate also covers completions that finished before the wait began, and spurious
    // wakeups.
    cv.wait(lock, [&] { return completed.size() == 2; });
    EXPECT_EQ(completed, (std::vector<std::string>{"Local", "Cloud"}));
    // Both handlers ran off the test thread and on the same thread as each other, which is one
    // loading queue.
    EXPECT_NE(threads[0], std::this_thread::get_id());
    EXPECT_EQ(threads[0], threads[1]);
}

// XDG_DATA_HOME is pointed into the temporary folder for this test, and its earlier value or
// absence is put back at the end.
TEST(StoreLoading, ANewContainerDescribesOneStoreNamedAfterItInTheDefaultFolder) {
    TempDir dir;
    const char* previous = std::getenv("XDG_DATA_HOME");
    std::string saved = previous ? previous : "";
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    auto container = NSPersistentContainer::persistentContainerWithName("Jusk", testmodel::loadModel(dir));
    ASSERT_EQ(container->persistentStoreDescriptions().size(), 1u);
    const auto& d = container->persistentStoreDescriptions()[0];
    // The default URL is the data home, then quorvane/Application Support, then the container's
    // name with .sqlite.
    EXPECT_EQ(d.URL(), dir.file("data/quorvane/Application Support/Jusk.sqlite"));
    EXPECT_EQ(d.type(), NSSQLiteStoreType);
    EXPECT_FALSE(d.configuration().has_value());
    std::vector<std::optional<NSError>> errors;
    // The container's handler is called before loadPersistentStoresWithCompletionHandler returns
    // here, since errors is checked right after the call.
    container->loadPersistentStoresWithCompletionHandler(
        [&](const NSPersistentStoreDescription&, const std::optional<NSError>& e) { errors.push_back(e); });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_FALSE(errors[0].has_value());
    EXPECT_TRUE(std::filesystem::exists(d.URL()));
    if (previous) setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
}

// Opening a finished store and fetching all 400 meals must leave both the store file and its log
// byte for byte as they were.
TEST(StoreLoading, ReadingACompleteStoreWritesNothing) {
    TempDir dir;
    auto model = testmodel::loadModel(dir);
    std::string path = makeStore(dir, model, "Test.sqlite");
    auto bytes = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        // Reads the whole file as bytes. A file that cannot be opened reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string before = bytes(path), walBefore = bytes(path + "-wal");
    EXPECT_TRUE(std::filesystem::exists(path + "-wal"));  // kept after the writer closed
    {
        auto o = testmodel::open(model, {testmodel::sqliteDescription(path)});
        ASSERT_FALSE(o.errors.at(0).has_value());
        EXPECT_EQ(o.context()->executeFetchRequest(NSFetchRequest("Meal")).size(), 400u);
    }
    // EXPECT_TRUE on the comparison avoids printing both 80 KB strings when they differ.
    EXPECT_TRUE(bytes(path) == before);
    EXPECT_TRUE(bytes(path + "-wal") == walBefore);
}

// The last connection to close a store empties its write-ahead log (the file stays): the next
// open then has nothing to read back from it, and what was written is in the store file itself.
TEST(StoreLoading, TheLastConnectionToCloseEmptiesTheLog) {
    // makeStore's writer has already closed, so its log exists and is empty.
    TempDir dir;
    auto model = testmodel::loadModel(dir);
    const std::string path = makeStore(dir, model, "Test.sqlite");
    ASSERT_TRUE(std::filesystem::exists(path + "-wal"));
    EXPECT_EQ(std::filesystem::file_size(path + "-wal"), 0u);
    {
        auto o = testmodel::open(model, {testmodel::sqliteDescription(path)});
        // Fifty meals of 500 bytes each are enough to leave frames in the log while this
        // connection is still open.
        for (int i = 0; i < 50; ++i) o.context()->insertNewObjectForEntityForName("Meal")->setString("name", std::string(500, 'z'));
        ASSERT_TRUE(o.context()->save());
        EXPECT_GT(std::filesystem::file_size(path + "-wal"), 0u);
    }
    // Closing the only connection moved the frames into the store and emptied the log.
    EXPECT_EQ(std::filesystem::file_size(path + "-wal"), 0u);
    {
        RawDB raw(path);
        // 400 + 50 = 450 rows can be read through a new connection that finds nothing in the log,
        // so all of them are in the store file.
        EXPECT_EQ(raw.value("SELECT COUNT(*) FROM ZMEAL"), "450");
    }
    // Opening through the library again finds the same 450 meals.
    auto o = testmodel::open(model, {testmodel::sqliteDescription(path)});
    EXPECT_EQ(o.context()->countForFetchRequest(NSFetchRequest("Meal")), 450u);
}

// A reader trusts a log only when its header's checksum (over the header's first 24 bytes) is the
// one SQLite wrote; with any other, the store is refused rather than read without the log.
TEST(StoreLoading, ALogIsReadOnlyWhenItsHeaderChecksumIsRight) {
    // The log is built with 20 meals only in the log. Each case then changes a copy of its header,
    // and the store must either load all 420 meals or be refused, with the log named.
    TempDir dir;
    auto model = testmodel::loadModel(dir);
    const std::string path = makeStore(dir, model, "Test.sqlite");
    // The files a writer that stopped without closing leaves: 400 meals in the store file, 20 more
    // only in the log.
    const std::string hot = dir.file("hot");
    std::filesystem::create_directory(hot);
    {
        RawDB writer(path);
        // Turning off autocheckpoint keeps the 20 inserts in the log instead of letting SQLite
        // move them into the store file.
        ASSERT_TRUE(writer.exec("PRAGMA wal_autocheckpoint=0"));
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(writer.exec("INSERT INTO ZMEAL (Z_PK, Z_ENT, Z_OPT, ZNAME) VALUES (" + std::to_string(1000 + i) +
                                    ", 4, 1, 'late')"));
        // SQLite's log header is 32 bytes, so a larger file holds frames.
        ASSERT_GT(std::filesystem::file_size(path + "-wal"), 32u);
        // The copies are made while the writer is still open, so the log has not been emptied by a
        // last close.
        std::filesystem::copy_file(path, hot + "/Test.sqlite");
        std::filesystem::copy_file(path + "-wal", hot + "/Test.sqlite-wal");
    }
    // Adds `by` to the big-endian word at `at` of the log's header.
    auto addTo = [](std::string& log, size_t at, uint32_t by) {
        uint32_t word = 0;
        for (size_t i = 0; i < 4; ++i) word = word << 8 | static_cast<unsigned char>(log[at + i]);
        word += by;
        for (size_t i = 0; i < 4; ++i) log[at + i] = static_cast<char>(word >> (24 - 8 * i));
    };
    struct Case {
        const char* what;
        std::function<void(std::string& log)> change;
        bool loads;
    };
    // Offsets 24 and 28 hold the two checksum words. Byte 23 is the last one they cover. Byte 12
    // is the checkpoint number. The untouched case must still load.
    const Case cases[] = {
        {"as written", [](std::string&) {}, true},
        {"first checksum one more", [&](std::string& log) { addTo(log, 24, 1); }, false},
        {"second checksum one less", [&](std::string& log) { addTo(log, 28, ~0u); }, false},
        {"last byte the checksum covers changed", [](std::string& log) { log[23] ^= 1; }, false},
        {"checkpoint number changed", [](std::string& log) { log[12] ^= 1; }, false},
    };
    // Each case starts from fresh copies of the hot files, so changes never add up across cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir copy;
        const std::string file = copy.file("Test.sqlite");
        std::filesystem::copy_file(hot + "/Test.sqlite", file);
        std::string log;
        {
            std::ifstream in(hot + "/Test.sqlite-wal", std::ios::binary);
            log.assign(std::istreambuf_iterator<char>(in), {});
        }
        c.change(log);
        // The changed log is written next to the copy under the name SQLite looks for.
        std::ofstream(file + "-wal", std::ios::binary) << log;

        testsupport::ScopedEnvironment reading;
        // Existing stores open read-only for this load, so the copied log is read as it stands.
        NSPersistentStore::setOpensExistingStoresForReadingOnly(true);
        auto o = testmodel::open(model, {testmodel::sqliteDescription(file)});
        ASSERT_EQ(o.errors.size(), 1u);
        if (c.loads) {
            EXPECT_FALSE(o.errors[0].has_value()) << o.errors[0]->description();
            // 420 is the 400 meals in the store file plus the 20 that exist only in the log, so
            // the log was read.
            EXPECT_EQ(o.context()->countForFetchRequest(NSFetchRequest("Meal")), 420u);
        } else {
            ASSERT_TRUE(o.errors[0].has_value());
            EXPECT_EQ(o.errors[0]->code(), NSFileReadCorruptFileError) << o.errors[0]->description();
            // The error names the log file, not the store file, as the one that is corrupt.
            EXPECT_EQ(*o.errors[0]->userInfo().find("NSFilePath"), file + "-wal");
        }
    }
}
