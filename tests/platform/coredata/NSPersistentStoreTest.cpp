#include "TestStore.h"

#include "platform/foundation/NSDate.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/ScopedEnvironment.h"

#include <algorithm>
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

// The metadata blob is a property list that the platform's reader takes, and it says what the
// store's own columns and the model say.
TEST(StoreLayout, MetadataReadsBackAsTheStoresPropertyList) {
    TempDir dir;
    auto model = testmodel::loadModel(dir);
    std::string path = dir.file("Test.sqlite");
    std::string identifier;
    {
        auto o = testmodel::open(model, {testmodel::sqliteDescription(path)});
        ASSERT_FALSE(o.errors.at(0).has_value());
        identifier = o.container->persistentStoreCoordinator()->persistentStores().at(0)->identifier();
    }
    RawDB raw(path);
    EXPECT_EQ(raw.value("SELECT Z_UUID FROM Z_METADATA"), identifier);
    std::optional<std::string> blob = raw.bytes("SELECT Z_PLIST FROM Z_METADATA");
    ASSERT_TRUE(blob.has_value());
    auto read = foundation::PropertyListSerialization::propertyListWithData(*blob);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.format, foundation::PropertyListFormat::binary);
    const foundation::PropertyList& metadata = *read.value;
    ASSERT_TRUE(metadata.isDictionary());
    EXPECT_EQ(metadata.asDictionary().size(), 4u);
    const foundation::PropertyList* uuid = metadata.objectForKey("NSStoreUUID");
    const foundation::PropertyList* type = metadata.objectForKey("NSStoreType");
    const foundation::PropertyList* version = metadata.objectForKey("NSPersistenceFrameworkVersion");
    const foundation::PropertyList* hashes = metadata.objectForKey("NSStoreModelVersionHashes");
    ASSERT_TRUE(uuid && type && version && hashes);
    EXPECT_EQ(uuid->asString(), identifier);
    EXPECT_EQ(type->asString(), NSSQLiteStoreType);
    EXPECT_EQ(version->integerValue(), std::stoll(raw.value("SELECT Z_VERSION FROM Z_METADATA")));
    // One hash per entity of the model, the stores' other entities included.
    const auto expected = model->entityVersionHashesByName();
    ASSERT_EQ(expected.size(), model->entities().size());
    ASSERT_TRUE(hashes->isDictionary());
    EXPECT_EQ(hashes->asDictionary().size(), expected.size());
    for (const auto& [name, hash] : expected) {
        SCOPED_TRACE(name);
        const foundation::PropertyList* stored = hashes->objectForKey(name);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->asString(), hash);
    }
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
        const std::string view = std::string("CREATE VIEW ") + c.taken + " AS SELECT 1 AS x";
        ASSERT_TRUE(RawDB(path).exec(view));
        {
            auto o = testmodel::open(model, {testmodel::sqliteDescription(path)});
            ASSERT_EQ(o.errors.size(), 1u);
            ASSERT_TRUE(o.errors[0].has_value());
            EXPECT_EQ(o.errors[0]->code(), NSSQLiteError);
            const std::string* reason = o.errors[0]->userInfo().find("reason");
            ASSERT_NE(reason, nullptr);
            EXPECT_NE(reason->find(c.taken), std::string::npos) << *reason;
            EXPECT_TRUE(o.context()->executeFetchRequest(NSFetchRequest("Meal")).empty());
        }
        RawDB raw(path);
        EXPECT_EQ(raw.rows("SELECT type, name FROM sqlite_master"),
                  (std::vector<std::vector<std::string>>{{"view", c.taken}}));
        ASSERT_TRUE(raw.exec(std::string("DROP VIEW ") + c.taken));
        auto o = testmodel::open(model, {testmodel::sqliteDescription(path)});
        ASSERT_FALSE(o.errors.at(0).has_value()) << o.errors[0]->description();
        o.context()->insertNewObjectForEntityForName("Meal");
        EXPECT_TRUE(o.context()->save());
        EXPECT_EQ(raw.value("SELECT count(*) FROM Z_PRIMARYKEY"), std::to_string(model->entities().size()));
        EXPECT_EQ(raw.value("SELECT count(*) FROM ZMEAL"), "1");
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

// A reader trusts a log only when its header's checksum (over the header's first 24 bytes) is the
// one SQLite wrote; with any other, the store is refused rather than read without the log.
TEST(StoreLoading, ALogIsReadOnlyWhenItsHeaderChecksumIsRight) {
    TempDir dir;
    auto model = testmodel::loadModel(dir);
    const std::string path = makeStore(dir, model, "Test.sqlite");
    // The files a writer that stopped without closing leaves: 400 meals in the store file, 20 more
    // only in the log.
    const std::string hot = dir.file("hot");
    std::filesystem::create_directory(hot);
    {
        RawDB writer(path);
        ASSERT_TRUE(writer.exec("PRAGMA wal_autocheckpoint=0"));
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(writer.exec("INSERT INTO ZMEAL (Z_PK, Z_ENT, Z_OPT, ZNAME) VALUES (" + std::to_string(1000 + i) +
                                    ", 4, 1, 'late')"));
        ASSERT_GT(std::filesystem::file_size(path + "-wal"), 32u);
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
    const Case cases[] = {
        {"as written", [](std::string&) {}, true},
        {"first checksum one more", [&](std::string& log) { addTo(log, 24, 1); }, false},
        {"second checksum one less", [&](std::string& log) { addTo(log, 28, ~0u); }, false},
        {"last byte the checksum covers changed", [](std::string& log) { log[23] ^= 1; }, false},
        {"checkpoint number changed", [](std::string& log) { log[12] ^= 1; }, false},
    };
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
        std::ofstream(file + "-wal", std::ios::binary) << log;

        testsupport::ScopedEnvironment reading;
        NSPersistentStore::setOpensExistingStoresForReadingOnly(true);
        auto o = testmodel::open(model, {testmodel::sqliteDescription(file)});
        ASSERT_EQ(o.errors.size(), 1u);
        if (c.loads) {
            EXPECT_FALSE(o.errors[0].has_value()) << o.errors[0]->description();
            EXPECT_EQ(o.context()->countForFetchRequest(NSFetchRequest("Meal")), 420u);
        } else {
            ASSERT_TRUE(o.errors[0].has_value());
            EXPECT_EQ(o.errors[0]->code(), NSFileReadCorruptFileError) << o.errors[0]->description();
            EXPECT_EQ(*o.errors[0]->userInfo().find("NSFilePath"), file + "-wal");
        }
    }
}

// ---- Entities below other entities, numbered as the file numbers them ----

namespace {

// A parent entity with two subentities in one table, beside an unrelated entity. The parent's name
// sorts after its subentities', so that numbering by name and numbering parents first differ.
// The siblings both declare `code` (of different types), which makes two columns.
const char* kZonesXML = R"(<model>
  <entity name="Atlas"><attribute name="title" attributeType="String" optional="YES"/></entity>
  <entity name="Zone">
    <attribute name="name" attributeType="String" optional="YES"/>
  </entity>
  <entity name="Continent" parentEntity="Zone">
    <attribute name="code" attributeType="String" optional="YES"/>
    <relationship name="countries" destinationEntity="Country" inverseName="continent" toMany="YES" optional="YES"/>
  </entity>
  <entity name="Country" parentEntity="Zone">
    <attribute name="code" attributeType="Integer 32" optional="YES"/>
    <relationship name="continent" destinationEntity="Continent" inverseName="countries" toMany="NO" optional="YES"/>
  </entity>
  <configuration name="Maps"><memberEntity name="Zone"/><memberEntity name="Continent"/><memberEntity name="Country"/></configuration>
  <configuration name="Books"><memberEntity name="Atlas"/></configuration>
</model>)";

const char* kParentOf[][2] = {{"Continent", "Zone"}, {"Country", "Zone"}};

bool isKindOf(const std::string& entity, const std::string& kind) {
    if (entity == kind) return true;
    for (const auto& [child, parent] : kParentOf)
        if (entity == child) return isKindOf(parent, kind);
    return false;
}

// The rows of the one table: entity, name, code (as SQL), the Z_PK of its continent (0: none).
struct ZoneRow {
    const char* entity;
    const char* name;
    const char* code;
    int continent;
};
const ZoneRow kZoneRows[] = {
    {"Zone", "Pangaea", "NULL", 0},   {"Continent", "Europe", "'EU'", 0}, {"Country", "France", "250", 2},
    {"Continent", "Asia", "'AS'", 0}, {"Country", "Japan", "392", 4},     {"Country", "Spain", "724", 2},
};

using Numbering = std::map<std::string, std::pair<int, int>>;  // entity -> Z_ENT, Z_SUPER

// Makes a store with the sqlite3 shell, as the platform lays it out, with the given numbering.
void makeZoneStore(const std::string& path, const Numbering& numbering) {
    std::string sql =
        "PRAGMA journal_mode=WAL;\n"
        "CREATE TABLE Z_PRIMARYKEY (Z_ENT INTEGER PRIMARY KEY, Z_NAME VARCHAR, Z_SUPER INTEGER, Z_MAX INTEGER);\n"
        "CREATE TABLE Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, Z_UUID VARCHAR(255), Z_PLIST BLOB);\n"
        "INSERT INTO Z_METADATA VALUES (1, '5B1C3E0A-1A2B-4C3D-8E4F-0123456789AB', NULL);\n"
        "CREATE TABLE ZZONE (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER, ZNAME VARCHAR, ZCODE VARCHAR,"
        " ZCODE1 INTEGER, ZCONTINENT INTEGER);\n"
        "CREATE TABLE ZATLAS (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER, ZTITLE VARCHAR);\n";
    for (const auto& [name, numbers] : numbering) {
        int max = name == "Zone" ? static_cast<int>(std::size(kZoneRows)) : 0;
        sql += "INSERT INTO Z_PRIMARYKEY VALUES (" + std::to_string(numbers.first) + ", '" + name + "', " +
               std::to_string(numbers.second) + ", " + std::to_string(max) + ");\n";
    }
    int pk = 0;
    for (const ZoneRow& r : kZoneRows) {
        bool country = std::string(r.entity) == "Country";
        sql += "INSERT INTO ZZONE VALUES (" + std::to_string(++pk) + ", " + std::to_string(numbering.at(r.entity).first) + ", 1, '" +
               r.name + "', " + (country ? "NULL" : r.code) + ", " + (country ? r.code : "NULL") + ", " +
               (r.continent ? std::to_string(r.continent) : "NULL") + ");\n";
    }
    ASSERT_TRUE(RawDB(path).exec(sql));
}

std::vector<std::string> namesOf(const std::vector<NSManagedObjectPtr>& objects) {
    std::vector<std::string> out;
    for (const auto& o : objects) out.push_back(o->entity().name() + ":" + o->stringForKey("name").value_or("?"));
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> expectedNames(const std::string& kind, bool includesSubentities) {
    std::vector<std::string> out;
    for (const ZoneRow& r : kZoneRows)
        if (includesSubentities ? isKindOf(r.entity, kind) : kind == r.entity) out.push_back(std::string(r.entity) + ":" + r.name);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(StoreEntities, FetchesReadTheRowsOfEachEntityByTheFilesOwnNumbers) {
    const std::pair<const char*, Numbering> numberings[] = {
        {"parents first", {{"Atlas", {1, 0}}, {"Zone", {2, 0}}, {"Continent", {3, 2}}, {"Country", {4, 2}}}},
        {"by name, as stores written here before", {{"Atlas", {1, 0}}, {"Continent", {2, 4}}, {"Country", {3, 4}}, {"Zone", {4, 0}}}},
        {"scattered", {{"Atlas", {2, 0}}, {"Zone", {7, 0}}, {"Continent", {9, 7}}, {"Country", {5, 7}}}},
    };
    for (const auto& [what, numbering] : numberings) {
        SCOPED_TRACE(what);
        TempDir dir;
        auto model = NSManagedObjectModel::modelWithXML(kZonesXML);
        ASSERT_TRUE(model->isValid()) << model->loadError();
        const std::string path = dir.file("Zones.sqlite");
        makeZoneStore(path, numbering);
        {
            auto o = testmodel::open(model, {testmodel::sqliteDescription(path, "Maps")});
            ASSERT_FALSE(o.errors.at(0).has_value()) << o.errors[0]->description();
            auto ctx = o.context();
            for (const char* kind : {"Zone", "Continent", "Country"}) {
                for (bool subentities : {true, false}) {
                    SCOPED_TRACE(std::string(kind) + (subentities ? " with subentities" : " alone"));
                    NSFetchRequest request(kind);
                    request.setIncludesSubentities(subentities);
                    for (bool faults : {true, false}) {
                        request.setReturnsObjectsAsFaults(faults);
                        EXPECT_EQ(namesOf(ctx->executeFetchRequest(request)), expectedNames(kind, subentities));
                    }
                    EXPECT_EQ(ctx->countForFetchRequest(request), expectedNames(kind, subentities).size());
                }
            }
            // Each sibling reads its own `code` column, and links run between rows of the one table.
            NSFetchRequest europe("Country");
            europe.setPredicate(NSPredicate::predicateWithFormat("continent.code == %@", std::string("EU")));
            europe.setSortDescriptors({NSSortDescriptor("code", true)});
            auto countries = ctx->executeFetchRequest(europe);
            ASSERT_EQ(countries.size(), 2u);
            EXPECT_EQ(countries[0]->numberForKey("code").integerValue(), 250);
            EXPECT_EQ(countries[1]->stringForKey("name"), "Spain");
            auto continent = countries[0]->objectForKey("continent");
            ASSERT_NE(continent, nullptr);
            EXPECT_EQ(continent->entity().name(), "Continent");
            EXPECT_EQ(continent->stringForKey("code"), "EU");
            EXPECT_EQ(namesOf(continent->setForKey("countries")), (std::vector<std::string>{"Country:France", "Country:Spain"}));

            // What is written keeps the file's numbers.
            auto added = ctx->insertNewObjectForEntityForName("Continent");
            added->setString("name", "Africa");
            NSError error;
            ASSERT_TRUE(ctx->save(&error)) << error.description();
        }
        RawDB raw(path);
        EXPECT_EQ(raw.value("SELECT Z_ENT FROM ZZONE WHERE ZNAME = 'Africa'"), std::to_string(numbering.at("Continent").first));
        EXPECT_EQ(raw.value("SELECT Z_PK FROM ZZONE WHERE ZNAME = 'Africa'"), std::to_string(std::size(kZoneRows) + 1));
        EXPECT_EQ(raw.value("SELECT Z_MAX FROM Z_PRIMARYKEY WHERE Z_NAME = 'Zone'"), std::to_string(std::size(kZoneRows) + 1));
    }
}

TEST(StoreEntities, AFileWhoseNumbersDoNotFitTheModelIsRefused) {
    const Numbering good = {{"Atlas", {1, 0}}, {"Zone", {2, 0}}, {"Continent", {3, 2}}, {"Country", {4, 2}}};
    struct Case {
        const char* what;
        std::function<void(Numbering&)> change;
        const char* named;  // what the error names; nullptr: the store opens
    };
    const Case cases[] = {
        {"a subentity without a number", [](Numbering& n) { n.erase("Continent"); }, "Continent"},
        {"the parent without a number", [](Numbering& n) { n.erase("Zone"); }, "Zone"},
        {"a subentity under another entity", [](Numbering& n) { n["Country"].second = 1; }, "Country"},
        {"a subentity at the top", [](Numbering& n) { n["Continent"].second = 0; }, "Continent"},
        {"the parent under a subentity", [](Numbering& n) { n["Zone"].second = 3; }, "Zone"},
        {"an entity of another store without a number", [](Numbering& n) { n.erase("Atlas"); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        auto model = NSManagedObjectModel::modelWithXML(kZonesXML);
        Numbering numbering = good;
        c.change(numbering);
        // Rows need a number to be written; a missing entity's rows carry one nothing names.
        Numbering rows = good;
        for (auto& [name, numbers] : rows)
            if (numbering.count(name)) numbers = numbering.at(name);
        const std::string path = dir.file("Zones.sqlite");
        makeZoneStore(path, rows);
        for (const auto& [name, numbers] : good)
            if (!numbering.count(name)) {
                ASSERT_TRUE(RawDB(path).exec("DELETE FROM Z_PRIMARYKEY WHERE Z_NAME = '" + name + "'"));
            }
        auto o = testmodel::open(model, {testmodel::sqliteDescription(path, "Maps")});
        if (!c.named) {
            EXPECT_FALSE(o.errors.at(0).has_value()) << o.errors[0]->description();
            EXPECT_EQ(o.context()->countForFetchRequest(NSFetchRequest("Zone")), std::size(kZoneRows));
            continue;
        }
        ASSERT_TRUE(o.errors.at(0).has_value());
        EXPECT_EQ(o.errors[0]->code(), NSPersistentStoreIncompatibleVersionHashError);
        const std::string* detail = o.errors[0]->userInfo().find("NSDetailedErrorDescription");
        ASSERT_NE(detail, nullptr);
        EXPECT_NE(detail->find(c.named), std::string::npos) << *detail;
        EXPECT_NE(detail->find("Z_PRIMARYKEY"), std::string::npos) << *detail;
        EXPECT_TRUE(o.context()->executeFetchRequest(NSFetchRequest("Zone")).empty());
    }
}

TEST(StoreEntities, ANewStoreNumbersParentsBeforeTheirSubentitiesAndReadsBackEachKind) {
    TempDir dir;
    auto model = NSManagedObjectModel::modelWithXML(kZonesXML);
    const std::string path = dir.file("Zones.sqlite");
    {
        auto o = testmodel::open(model, {testmodel::sqliteDescription(path, std::nullopt)});
        ASSERT_FALSE(o.errors.at(0).has_value());
        auto ctx = o.context();
        std::map<std::string, NSManagedObjectPtr> byName;
        for (const ZoneRow& r : kZoneRows) {
            auto z = ctx->insertNewObjectForEntityForName(r.entity);
            z->setString("name", r.name);
            byName[r.name] = z;
        }
        byName["France"]->setObject("continent", byName["Europe"]);
        ASSERT_TRUE(ctx->save());
    }
    RawDB raw(path);
    EXPECT_EQ(raw.rows("SELECT Z_NAME, Z_ENT, Z_SUPER FROM Z_PRIMARYKEY ORDER BY Z_ENT"),
              (std::vector<std::vector<std::string>>{
                  {"Atlas", "1", "0"}, {"Zone", "2", "0"}, {"Continent", "3", "2"}, {"Country", "4", "2"}}));
    EXPECT_EQ(raw.rows("SELECT name, type FROM pragma_table_info('ZZONE')"),
              (std::vector<std::vector<std::string>>{{"Z_PK", "INTEGER"},
                                                     {"Z_ENT", "INTEGER"},
                                                     {"Z_OPT", "INTEGER"},
                                                     {"ZNAME", "VARCHAR"},
                                                     {"ZCODE", "VARCHAR"},
                                                     {"ZCODE1", "INTEGER"},
                                                     {"ZCONTINENT", "INTEGER"}}));
    auto o = testmodel::open(model, {testmodel::sqliteDescription(path, std::nullopt)});
    ASSERT_FALSE(o.errors.at(0).has_value());
    for (const char* kind : {"Zone", "Continent", "Country"}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(namesOf(o.context()->executeFetchRequest(NSFetchRequest(kind))), expectedNames(kind, true));
    }
    NSFetchRequest france("Zone");
    france.setPredicate(NSPredicate::predicateWithFormat("name == %@", std::string("France")));
    auto found = o.context()->executeFetchRequest(france);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->entity().name(), "Country");
    auto continent = found[0]->objectForKey("continent");
    ASSERT_NE(continent, nullptr);
    EXPECT_EQ(continent->stringForKey("name"), "Europe");
}

namespace {

const char* kTagsXML = R"(<model>
  <entity name="Tag" representedClassName="Tag">
    <attribute name="name" attributeType="String" optional="YES"/>
    <attribute name="uuid" attributeType="UUID" optional="YES"/>
  </entity>
</model>)";

// A store of tags holding one tag made through the context, then the given rows, by SQL.
std::string makeTagStore(const TempDir& dir, const std::vector<std::string>& rows) {
    const std::string path = dir.file("Tags.sqlite");
    {
        auto o = testmodel::open(NSManagedObjectModel::modelWithXML(kTagsXML), {testmodel::sqliteDescription(path, std::nullopt)});
        auto tag = o.context()->insertNewObjectForEntityForName("Tag");
        tag->setString("name", "made");
        tag->setString("uuid", "e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
        EXPECT_TRUE(o.context()->save());
    }
    RawDB db(path);
    for (const std::string& row : rows) EXPECT_TRUE(db.exec("INSERT INTO ZTAG (Z_ENT, Z_OPT, ZNAME, ZUUID) VALUES (1, 1, " + row + ")")) << row;
    return path;
}

}  // namespace

// The platform keeps a UUID attribute as a blob of 16 bytes: read as those bytes, or as the
// identifier's upper-case text where a text is asked.
TEST(StoreUUIDs, SixteenByteBlobsReadAsIdentifiers) {
    TempDir dir;
    const std::string path = makeTagStore(dir, {"'zero', X'00000000000000000000000000000000'",
                                                "'bytes', X'00112233445566778899AABBCCDDEEFF'", "'none', NULL"});
    EXPECT_EQ(RawDB(path).rows("SELECT typeof(ZUUID), hex(ZUUID) FROM ZTAG WHERE ZNAME = 'made'"),
              (std::vector<std::vector<std::string>>{{"blob", "E621E1F8C36C495A93FC0C247A3E6E5F"}}));
    auto o = testmodel::open(NSManagedObjectModel::modelWithXML(kTagsXML), {testmodel::sqliteDescription(path, std::nullopt)});
    ASSERT_FALSE(o.errors.at(0).has_value()) << o.errors[0]->description();
    struct Case { const char* name; std::optional<std::string> text; std::optional<NSData> bytes; };
    const Case cases[] = {
        {"made", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F",
         NSData{0xE6, 0x21, 0xE1, 0xF8, 0xC3, 0x6C, 0x49, 0x5A, 0x93, 0xFC, 0x0C, 0x24, 0x7A, 0x3E, 0x6E, 0x5F}},
        {"zero", "00000000-0000-0000-0000-000000000000", NSData(16, 0)},
        {"bytes", "00112233-4455-6677-8899-AABBCCDDEEFF",
         NSData{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}},
        {"none", std::nullopt, std::nullopt},
    };
    auto tags = o.context()->executeFetchRequest(NSFetchRequest("Tag"));
    ASSERT_EQ(tags.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto it = std::find_if(tags.begin(), tags.end(), [&](const auto& t) { return t->stringForKey("name") == c.name; });
        ASSERT_NE(it, tags.end());
        EXPECT_EQ((*it)->stringForKey("uuid"), c.text);
        EXPECT_EQ((*it)->dataForKey("uuid"), c.bytes);
    }
    // A text that is no identifier is not taken.
    EXPECT_FALSE(tags[0]->setValue(std::string("not-a-uuid"), "uuid"));
    EXPECT_FALSE(tags[0]->setValue(NSData(15, 1), "uuid"));
}

// Any other value in a UUID column would read as a wrong identifier: the store is refused, and its
// error names the file, the column and what the column holds.
TEST(StoreUUIDs, AColumnHoldingAnythingButSixteenBytesIsRefused) {
    struct Case { const char* row; const char* holds; };
    const Case cases[] = {
        {"'text', 'E621E1F8-C36C-495A-93FC-0C247A3E6E5F'", "a value of type text"},
        {"'short', X'00112233445566778899AABBCCDDEE'", "a blob of 15 bytes"},
        {"'long', X'00112233445566778899AABBCCDDEEFF00'", "a blob of 17 bytes"},
        {"'number', 42", "a value of type integer"},
        {"'empty', X''", "a blob of 0 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        TempDir dir;
        const std::string path = makeTagStore(dir, {c.row});
        auto o = testmodel::open(NSManagedObjectModel::modelWithXML(kTagsXML), {testmodel::sqliteDescription(path, std::nullopt)});
        ASSERT_TRUE(o.errors.at(0).has_value());
        EXPECT_EQ(o.errors[0]->code(), NSPersistentStoreIncompatibleVersionHashError);
        const std::string* detail = o.errors[0]->userInfo().find("NSDetailedErrorDescription");
        ASSERT_NE(detail, nullptr);
        EXPECT_NE(detail->find("ZTAG.ZUUID"), std::string::npos) << *detail;
        EXPECT_NE(detail->find(c.holds), std::string::npos) << *detail;
        EXPECT_NE(o.errors[0]->userInfo().description().find("Tags.sqlite"), std::string::npos);
        EXPECT_TRUE(o.context()->executeFetchRequest(NSFetchRequest("Tag")).empty());
    }
}
