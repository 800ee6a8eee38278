#include "TestStore.h"

#include "platform/foundation/NSDate.h"

#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

using namespace coredata;
using foundation::NSDate;
using foundation::NSNumber;
using testmodel::RawDB;
using testmodel::TempDir;

TEST(StoreLayout, TablesColumnsKeysAndMetadataAreThoseOfThePlatform) {
    TempDir dir;
    auto model = testmodel::loadModel(dir);
    std::string path = dir.file("Test.sqlite");
    {
        auto o = testmodel::open(model, {testmodel::sqliteDescription(path)});
        auto ctx = o.context();
        auto day = ctx->insertNewObjectForEntityForName("Day");
        // 2026-12-14 00:00:00 UTC is 1,781,395,200 seconds after 1970.
        day->setDate("date", NSDate::dateWithTimeIntervalSince1970(1781395200));
        auto meal = ctx->insertNewObjectForEntityForName("Meal");
        meal->setObject("day", day);
        meal->setNumber("order", NSNumber::withInteger(3));
        ASSERT_TRUE(ctx->save());
    }
    RawDB raw(path);
    EXPECT_EQ(raw.value("PRAGMA journal_mode"), "wal");
    // Only the configuration's entities get tables; every entity is numbered, in name order.
    auto tables = raw.rows("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
    std::vector<std::string> names;
    for (auto& r : tables) names.push_back(r[0]);
    EXPECT_EQ(names, (std::vector<std::string>{"ZDAY", "ZFOOD", "ZMEAL", "Z_METADATA", "Z_PRIMARYKEY"}));
    EXPECT_EQ(raw.rows("SELECT Z_ENT, Z_NAME, Z_SUPER, Z_MAX FROM Z_PRIMARYKEY ORDER BY Z_ENT"),
              (std::vector<std::vector<std::string>>{{"1", "Day", "0", "1"}, {"2", "Food", "0", "0"},
                                                     {"3", "Image", "0", "0"}, {"4", "Meal", "0", "1"}}));
    auto columns = raw.rows("SELECT name, type FROM pragma_table_info('ZMEAL')");
    EXPECT_EQ(columns, (std::vector<std::vector<std::string>>{{"Z_PK", "INTEGER"},
                                                              {"Z_ENT", "INTEGER"},
                                                              {"Z_OPT", "INTEGER"},
                                                              {"ZNAME", "VARCHAR"},
                                                              {"ZTIMESTAMP", "TIMESTAMP"},
                                                              {"ZISPLANNED", "INTEGER"},
                                                              {"ZQUANTITY", "FLOAT"},
                                                              {"ZORDER", "INTEGER"},
                                                              {"ZDAY", "INTEGER"},
                                                              {"ZFOOD", "INTEGER"}}));
    // Dates are seconds since 2001; links hold the target's key.
    EXPECT_EQ(raw.value("SELECT printf('%.1f', ZDATE) FROM ZDAY"), "803088000.0");
    EXPECT_EQ(raw.value("SELECT ZDAY || ',' || Z_ENT || ',' || ZORDER FROM ZMEAL"), "1,4,3");
    auto indexes = raw.rows("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='ZMEAL' ORDER BY name");
    std::vector<std::string> indexNames;
    for (auto& r : indexes) indexNames.push_back(r[0]);
    EXPECT_EQ(indexNames, (std::vector<std::string>{"ZMEAL_ZDAY_INDEX", "ZMEAL_ZFOOD_INDEX", "Z_Meal_byTimestamp"}));
    auto meta = raw.rows("SELECT Z_VERSION, length(Z_UUID), substr(Z_PLIST, 1, 8) FROM Z_METADATA");
    EXPECT_EQ(meta, (std::vector<std::vector<std::string>>{{"1", "36", "bplist00"}}));
}

TEST(StoreLayout, CollidingColumnNamesGetANumber) {
    auto model = NSManagedObjectModel::modelWithXML(R"(<model><entity name="Thing">
        <attribute name="size" attributeType="Integer 64"/><attribute name="Size" attributeType="String"/>
        <relationship name="SIZE" destinationEntity="Thing" toMany="NO"/></entity></model>)");
    ASSERT_TRUE(model->isValid()) << model->loadError();
    const auto* e = model->entityNamed("Thing");
    EXPECT_EQ(e->attributeNamed("size")->columnName, "ZSIZE");
    EXPECT_EQ(e->attributeNamed("Size")->columnName, "ZSIZE1");
    EXPECT_EQ(e->relationshipNamed("SIZE")->columnName, "ZSIZE2");
}

namespace {

// A valid store with enough rows to span many pages.
std::string makeStore(const TempDir& dir, const std::shared_ptr<const NSManagedObjectModel>& model, const std::string& name) {
    std::string path = dir.file(name);
    auto o = testmodel::open(model, {testmodel::sqliteDescription(path)});
    auto ctx = o.context();
    for (int i = 0; i < 400; ++i)
        ctx->insertNewObjectForEntityForName("Meal")->setString("name", std::string(200, static_cast<char>('a' + i % 26)));
    EXPECT_TRUE(ctx->save());
    return path;
}

}  // namespace

TEST(StoreLoading, DamagedFilesFailToLoadWithAnErrorAndTheOtherStoreStillAnswers) {
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> damage;
        int64_t code;
    };
    const Case cases[] = {
        {"random bytes",
         [](const std::string& path) {
             std::mt19937 gen(7);
             std::string bytes(8192, '\0');
             for (char& c : bytes) c = static_cast<char>(gen());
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
             std::filesystem::remove(path);
             RawDB(path).exec("CREATE TABLE notes (x)");
         },
         NSPersistentStoreIncompatibleVersionHashError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        auto model = testmodel::loadModel(dir);
        std::string damaged = makeStore(dir, model, "Damaged.sqlite");
        // Fold the write-ahead log in so that the damage reaches the data.
        RawDB(damaged).exec("PRAGMA wal_checkpoint(TRUNCATE)");
        std::filesystem::remove(damaged + "-wal");
        std::filesystem::remove(damaged + "-shm");
        c.damage(damaged);

        NSPersistentStoreDescription good(dir.file("Local.sqlite"));
        good.setConfiguration("Local");
        auto o = testmodel::open(model, {testmodel::sqliteDescription(damaged), good});
        ASSERT_EQ(o.errors.size(), 2u);
        ASSERT_TRUE(o.errors[0].has_value());
        EXPECT_EQ(o.errors[0]->code(), c.code) << o.errors[0]->description();
        EXPECT_EQ(*o.errors[0]->userInfo().find("NSFilePath"), damaged);
        EXPECT_FALSE(o.errors[1].has_value());
        // The failed store's entities answer nothing; the other store works.
        auto ctx = o.context();
        EXPECT_TRUE(ctx->executeFetchRequest(NSFetchRequest("Meal")).empty());
        EXPECT_EQ(ctx->countForFetchRequest(NSFetchRequest("Meal")), 0u);
        ctx->insertNewObjectForEntityForName("Image");
        EXPECT_TRUE(ctx->save());
        EXPECT_EQ(ctx->executeFetchRequest(NSFetchRequest("Image")).size(), 1u);
    }
}

TEST(StoreLoading, AMissingFolderOrUnknownTypeFailsTheLoad) {
    TempDir dir;
    auto model = testmodel::loadModel(dir);
    NSPersistentStoreDescription unknownType(dir.file("x.sqlite"));
    unknownType.setType("Binary");
    auto o = testmodel::open(model, {testmodel::sqliteDescription(dir.file("no/such/folder/Test.sqlite")), unknownType});
    ASSERT_EQ(o.errors.size(), 2u);
    EXPECT_EQ(o.errors[0]->code(), NSPersistentStoreOpenError);
    EXPECT_EQ(o.errors[1]->code(), NSPersistentStoreInvalidTypeError);
}

TEST(StoreLoading, AnInvalidModelFailsEveryStore) {
    TempDir dir;
    auto model = NSManagedObjectModel::modelWithContentsOfURL(dir.file("Missing.momd"));
    EXPECT_FALSE(model->isValid());
    auto o = testmodel::open(model, {testmodel::sqliteDescription(dir.file("T.sqlite"), std::nullopt)});
    ASSERT_TRUE(o.errors.at(0).has_value());
    EXPECT_FALSE(std::filesystem::exists(dir.file("T.sqlite")));
}

TEST(StoreLoading, AsynchronousAddsCompleteOncePerDescriptionOnTheLoadingQueue) {
    TempDir dir;
    auto model = testmodel::loadModel(dir);
    {
        auto seed = testmodel::open(model, {testmodel::sqliteDescription(dir.file("Test.sqlite"))});
        seed.context()->insertNewObjectForEntityForName("Food")->setString("name", "Salt");
        ASSERT_TRUE(seed.context()->save());
    }
    auto container = NSPersistentCloudKitContainer::persistentContainerWithName("Test", model);
    auto cloud = testmodel::sqliteDescription(dir.file("Test.sqlite"));
    auto local = testmodel::sqliteDescription(dir.file("TestLocal.sqlite"), "Local");
    for (auto* d : {&cloud, &local}) d->setShouldAddStoreAsynchronously(true);
    container->setPersistentStoreDescriptions({local, cloud});

    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> completed;
    std::vector<std::thread::id> threads;
    container->loadPersistentStoresWithCompletionHandler([&](const NSPersistentStoreDescription& d, const std::optional<NSError>& e) {
        std::lock_guard lock(m);
        EXPECT_FALSE(e.has_value());
        completed.push_back(*d.configuration());
        threads.push_back(std::this_thread::get_id());
        cv.notify_all();
    });
    // A fetch right away waits for the stores being added.
    auto foods = container->viewContext()->executeFetchRequest(NSFetchRequest("Food"));
    ASSERT_EQ(foods.size(), 1u);
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return completed.size() == 2; });
    EXPECT_EQ(completed, (std::vector<std::string>{"Local", "Cloud"}));
    EXPECT_NE(threads[0], std::this_thread::get_id());
    EXPECT_EQ(threads[0], threads[1]);
}

TEST(StoreLoading, ANewContainerDescribesOneStoreNamedAfterItInTheDefaultFolder) {
    TempDir dir;
    const char* previous = std::getenv("XDG_DATA_HOME");
    std::string saved = previous ? previous : "";
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    auto container = NSPersistentContainer::persistentContainerWithName("Jusk", testmodel::loadModel(dir));
    ASSERT_EQ(container->persistentStoreDescriptions().size(), 1u);
    const auto& d = container->persistentStoreDescriptions()[0];
    EXPECT_EQ(d.URL(), dir.file("data/quorvane/Application Support/Jusk.sqlite"));
    EXPECT_EQ(d.type(), NSSQLiteStoreType);
    EXPECT_FALSE(d.configuration().has_value());
    std::vector<std::optional<NSError>> errors;
    container->loadPersistentStoresWithCompletionHandler(
        [&](const NSPersistentStoreDescription&, const std::optional<NSError>& e) { errors.push_back(e); });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_FALSE(errors[0].has_value());
    EXPECT_TRUE(std::filesystem::exists(d.URL()));
    if (previous) setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
}

TEST(StoreLoading, ReadingACompleteStoreWritesNothing) {
    TempDir dir;
    auto model = testmodel::loadModel(dir);
    std::string path = makeStore(dir, model, "Test.sqlite");
    auto bytes = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string before = bytes(path), walBefore = bytes(path + "-wal");
    EXPECT_TRUE(std::filesystem::exists(path + "-wal"));  // kept after the writer closed
    {
        auto o = testmodel::open(model, {testmodel::sqliteDescription(path)});
        ASSERT_FALSE(o.errors.at(0).has_value());
        EXPECT_EQ(o.context()->executeFetchRequest(NSFetchRequest("Meal")).size(), 400u);
    }
    EXPECT_TRUE(bytes(path) == before);
    EXPECT_TRUE(bytes(path + "-wal") == walBefore);
}

// The last connection to close a store empties its write-ahead log (the file stays): the next
// open then has nothing to read back from it, and what was written is in the store file itself.
TEST(StoreLoading, TheLastConnectionToCloseEmptiesTheLog) {
    TempDir dir;
    auto model = testmodel::loadModel(dir);
    const std::string path = makeStore(dir, model, "Test.sqlite");
    ASSERT_TRUE(std::filesystem::exists(path + "-wal"));
    EXPECT_EQ(std::filesystem::file_size(path + "-wal"), 0u);
    {
        auto o = testmodel::open(model, {testmodel::sqliteDescription(path)});
        for (int i = 0; i < 50; ++i) o.context()->insertNewObjectForEntityForName("Meal")->setString("name", std::string(500, 'z'));
        ASSERT_TRUE(o.context()->save());
        EXPECT_GT(std::filesystem::file_size(path + "-wal"), 0u);
    }
    EXPECT_EQ(std::filesystem::file_size(path + "-wal"), 0u);
    {
        RawDB raw(path);
        EXPECT_EQ(raw.value("SELECT COUNT(*) FROM ZMEAL"), "450");
    }
    auto o = testmodel::open(model, {testmodel::sqliteDescription(path)});
    EXPECT_EQ(o.context()->countForFetchRequest(NSFetchRequest("Meal")), 450u);
}
