/*
 * Checks the on-disk layout that the SQLite store writes. This covers WAL journaling, which tables
 * exist, how entities are numbered in Z_PRIMARYKEY, column names and types, how dates and links
 * are kept, which indexes are made, and the metadata row. The second test parses the metadata blob
 * as a binary property list and checks it against the store's own columns and the model's entity
 * hashes. The last test builds a model in memory to show how columns whose names would collide get
 * numbered.
 */
#include "TestStore.h"

#include "platform/foundation/NSDate.h"
#include "platform/foundation/PropertyList.h"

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
        // One Day and one Meal linked to it give one row in ZDAY and one in ZMEAL, each with key
        // 1.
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
    // Z_MAX is the highest key used so far: 1 for Day and Meal, 0 for Food and Image. Image is
    // numbered even though this configuration gives it no table.
    EXPECT_EQ(raw.rows("SELECT Z_ENT, Z_NAME, Z_SUPER, Z_MAX FROM Z_PRIMARYKEY ORDER BY Z_ENT"),
              (std::vector<std::vector<std::string>>{{"1", "Day", "0", "1"}, {"2", "Food", "0", "0"},
                                                     {"3", "Image", "0", "0"}, {"4", "Meal", "0", "1"}}));
    auto columns = raw.rows("SELECT name, type FROM pragma_table_info('ZMEAL')");
    // The three bookkeeping columns come first, then the attributes, then the link columns.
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
    // The date check above works out as 1,781,395,200 − 978,307,200 = 803,088,000. Here ZDAY holds
    // Day's key 1, Z_ENT is Meal's number 4, and ZORDER is 3.
    EXPECT_EQ(raw.value("SELECT ZDAY || ',' || Z_ENT || ',' || ZORDER FROM ZMEAL"), "1,4,3");
    auto indexes = raw.rows("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='ZMEAL' ORDER BY name");
    std::vector<std::string> indexNames;
    for (auto& r : indexes) indexNames.push_back(r[0]);
    // Each link column gets TABLE_COLUMN_INDEX, and a fetch index gets Z_Entity_name.
    EXPECT_EQ(indexNames, (std::vector<std::string>{"ZMEAL_ZDAY_INDEX", "ZMEAL_ZFOOD_INDEX", "Z_Meal_byTimestamp"}));
    auto meta = raw.rows("SELECT Z_VERSION, length(Z_UUID), substr(Z_PLIST, 1, 8) FROM Z_METADATA");
    // The single metadata row holds version 1, a 36-character UUID text and a blob that starts
    // with the binary property list header.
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
        // The identifier is taken while the store is loaded and is compared with the file after
        // the container closes.
        identifier = o.container->persistentStoreCoordinator()->persistentStores().at(0)->identifier();
    }
    RawDB raw(path);
    // The Z_UUID column and the store's identifier must be the same text.
    EXPECT_EQ(raw.value("SELECT Z_UUID FROM Z_METADATA"), identifier);
    std::optional<std::string> blob = raw.bytes("SELECT Z_PLIST FROM Z_METADATA");
    ASSERT_TRUE(blob.has_value());
    auto read = foundation::PropertyListSerialization::propertyListWithData(*blob);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.format, foundation::PropertyListFormat::binary);
    const foundation::PropertyList& metadata = *read.value;
    ASSERT_TRUE(metadata.isDictionary());
    // Exactly four keys: the UUID, the type, the version and the hashes.
    EXPECT_EQ(metadata.asDictionary().size(), 4u);
    const foundation::PropertyList* uuid = metadata.objectForKey("NSStoreUUID");
    const foundation::PropertyList* type = metadata.objectForKey("NSStoreType");
    const foundation::PropertyList* version = metadata.objectForKey("NSPersistenceFrameworkVersion");
    const foundation::PropertyList* hashes = metadata.objectForKey("NSStoreModelVersionHashes");
    ASSERT_TRUE(uuid && type && version && hashes);
    EXPECT_EQ(uuid->asString(), identifier);
    EXPECT_EQ(type->asString(), NSSQLiteStoreType);
    // The version in the blob must equal the Z_VERSION column.
    EXPECT_EQ(version->integerValue(), std::stoll(raw.value("SELECT Z_VERSION FROM Z_METADATA")));
    // One hash per entity of the model, the stores' other entities included.
    const auto expected = model->entityVersionHashesByName();
    // Image has no table in this store but still has a hash.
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

// Each name is upper-cased with a Z prefix, so all three become ZSIZE. The later ones get 1 and 2,
// in the order shown.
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
