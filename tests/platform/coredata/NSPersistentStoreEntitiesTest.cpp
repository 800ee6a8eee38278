// Entities below other entities, numbered as the file numbers them.
#include "TestStore.h"

#include <algorithm>
#include <map>

using namespace coredata;
using testmodel::RawDB;
using testmodel::TempDir;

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

// Mirrors the model's parentEntity links for the test's own expectations; only Zone's two
// subentities are listed.
const char* kParentOf[][2] = {{"Continent", "Zone"}, {"Country", "Zone"}};

// Walks up kParentOf from entity and is true when kind is entity itself or one of its ancestors.
// For example, isKindOf("Country", "Zone") steps to Zone and returns true, while isKindOf("Zone",
// "Country") is false. The recursion ends because the table has no cycle.
bool isKindOf(const std::string& entity, const std::string& kind) {
    if (entity == kind) return true;
    for (const auto& [child, parent] : kParentOf)
        if (entity == child) return isKindOf(parent, kind);
    return false;
}

// The rows of the one table: entity, name, code (as SQL), the Z_PK of its continent (0: none).
struct ZoneRow {
    // The entity name is also the key used in Numbering.
    const char* entity;
    const char* name;
    // A SQL literal: it goes to ZCODE for Zone and Continent rows, and to ZCODE1 for Country rows.
    const char* code;
    // The 1-based Z_PK of the continent row, which is written to ZCONTINENT.
    int continent;
};
// Row order sets Z_PK from 1 to 6: Europe is 2 and Asia is 4, so France and Spain link to 2 and
// Japan links to 4.
const ZoneRow kZoneRows[] = {
    {"Zone", "Pangaea", "NULL", 0},   {"Continent", "Europe", "'EU'", 0}, {"Country", "France", "250", 2},
    {"Continent", "Asia", "'AS'", 0}, {"Country", "Japan", "392", 4},     {"Country", "Spain", "724", 2},
};

using Numbering = std::map<std::string, std::pair<int, int>>;  // entity -> Z_ENT, Z_SUPER

// Makes a store with the sqlite3 shell, as the platform lays it out, with the given numbering.
void makeZoneStore(const std::string& path, const Numbering& numbering) {
    // Builds the platform's layout by hand: one ZZONE table for Zone and both subentities, with
    // Continent's text code in ZCODE and Country's integer code in ZCODE1, plus ZATLAS and one
    // metadata row.
    std::string sql =
        "PRAGMA journal_mode=WAL;\n"
        "CREATE TABLE Z_PRIMARYKEY (Z_ENT INTEGER PRIMARY KEY, Z_NAME VARCHAR, Z_SUPER INTEGER, Z_MAX INTEGER);\n"
        "CREATE TABLE Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, Z_UUID VARCHAR(255), Z_PLIST BLOB);\n"
        "INSERT INTO Z_METADATA VALUES (1, '5B1C3E0A-1A2B-4C3D-8E4F-0123456789AB', NULL);\n"
        "CREATE TABLE ZZONE (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER, ZNAME VARCHAR, ZCODE VARCHAR,"
        " ZCODE1 INTEGER, ZCONTINENT INTEGER);\n"
        "CREATE TABLE ZATLAS (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER, ZTITLE VARCHAR);\n";
    for (const auto& [name, numbers] : numbering) {
        // Zone's Z_MAX is the row count, 6, because the rows below take Z_PK 1 to 6 in the shared
        // table. Every other entity, subentities included, gets 0, so new keys must come from the
        // root's counter.
        int max = name == "Zone" ? static_cast<int>(std::size(kZoneRows)) : 0;
        sql += "INSERT INTO Z_PRIMARYKEY VALUES (" + std::to_string(numbers.first) + ", '" + name + "', " +
               std::to_string(numbers.second) + ", " + std::to_string(max) + ");\n";
    }
    int pk = 0;
    for (const ZoneRow& r : kZoneRows) {
        // A Country writes its code to ZCODE1 and NULL to ZCODE; every other row does the reverse.
        bool country = std::string(r.entity) == "Country";
        // numbering.at throws for an entity that has no number, which is why the refusal test
        // always passes a full numbering here.
        sql += "INSERT INTO ZZONE VALUES (" + std::to_string(++pk) + ", " + std::to_string(numbering.at(r.entity).first) + ", 1, '" +
               r.name + "', " + (country ? "NULL" : r.code) + ", " + (country ? r.code : "NULL") + ", " +
               (r.continent ? std::to_string(r.continent) : "NULL") + ");\n";
    }
    // RawDB::exec must report success for the whole script, or the test stops.
    ASSERT_TRUE(RawDB(path).exec(sql));
}

std::vector<std::string> namesOf(const std::vector<NSManagedObjectPtr>& objects) {
    std::vector<std::string> out;
    // An object without a name shows as "?", so a row that reads no name still fails the
    // comparison visibly.
    for (const auto& o : objects) out.push_back(o->entity().name() + ":" + o->stringForKey("name").value_or("?"));
    // Sorting makes the comparison independent of the order in which rows are fetched.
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
    // Three numberings are tried. In the first, parents come first. In the second, entities are
    // numbered by name, so Zone (4) comes after its subentities (2 and 3). In the third, the
    // numbers are scattered and not contiguous. The store must read and write with the file's
    // numbers whichever layout it meets.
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
            // Only the Maps configuration is opened, so Atlas is not part of this store.
            auto o = testmodel::open(model, {testmodel::sqliteDescription(path, "Maps")});
            ASSERT_FALSE(o.errors.at(0).has_value()) << o.errors[0]->description();
            auto ctx = o.context();
            // Each kind is fetched with and without subentities, and as faults and as full
            // objects; the count must agree with the fetched rows.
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
            // The key path crosses the relationship. Europe's code EU selects France (250) and
            // Spain (724), and the ascending sort on code puts France first.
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
            // The to-many side is read back through ZCONTINENT in the same table.
            EXPECT_EQ(namesOf(continent->setForKey("countries")), (std::vector<std::string>{"Country:France", "Country:Spain"}));

            // What is written keeps the file's numbers.
            auto added = ctx->insertNewObjectForEntityForName("Continent");
            added->setString("name", "Africa");
            NSError error;
            ASSERT_TRUE(ctx->save(&error)) << error.description();
        }
        RawDB raw(path);
        EXPECT_EQ(raw.value("SELECT Z_ENT FROM ZZONE WHERE ZNAME = 'Africa'"), std::to_string(numbering.at("Continent").first));
        // Africa takes Z_PK 7, one past the 6 rows, because Zone's Z_MAX serves as the key counter
        // for the whole table; the counter must then read 7.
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
    // Country's new super 1 is Atlas, and Zone's new super 3 is Continent. Atlas belongs to the
    // Books configuration, which is not opened, so its missing row is the one case that must still
    // open.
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
            // With Atlas unnumbered, the store still opens and sees all 6 rows through Zone.
            EXPECT_EQ(o.context()->countForFetchRequest(NSFetchRequest("Zone")), std::size(kZoneRows));
            continue;
        }
        ASSERT_TRUE(o.errors.at(0).has_value());
        // The store is refused with this code, and the detailed description must name both the
        // entity and Z_PRIMARYKEY.
        EXPECT_EQ(o.errors[0]->code(), NSPersistentStoreIncompatibleVersionHashError);
        const std::string* detail = o.errors[0]->userInfo().find("NSDetailedErrorDescription");
        ASSERT_NE(detail, nullptr);
        EXPECT_NE(detail->find(c.named), std::string::npos) << *detail;
        EXPECT_NE(detail->find("Z_PRIMARYKEY"), std::string::npos) << *detail;
        // After the failed open, a fetch yields nothing rather than failing the test.
        EXPECT_TRUE(o.context()->executeFetchRequest(NSFetchRequest("Zone")).empty());
    }
}

TEST(StoreEntities, ANewStoreNumbersParentsBeforeTheirSubentitiesAndReadsBackEachKind) {
    TempDir dir;
    auto model = NSManagedObjectModel::modelWithXML(kZonesXML);
    const std::string path = dir.file("Zones.sqlite");
    {
        // std::nullopt opens every entity, Atlas included, so Atlas takes number 1.
        auto o = testmodel::open(model, {testmodel::sqliteDescription(path, std::nullopt)});
        ASSERT_FALSE(o.errors.at(0).has_value());
        auto ctx = o.context();
        std::map<std::string, NSManagedObjectPtr> byName;
        for (const ZoneRow& r : kZoneRows) {
            auto z = ctx->insertNewObjectForEntityForName(r.entity);
            z->setString("name", r.name);
            byName[r.name] = z;
        }
        // Only France is linked, so its Z_PK-based link to Europe is checked after reopening.
        byName["France"]->setObject("continent", byName["Europe"]);
        ASSERT_TRUE(ctx->save());
    }
    RawDB raw(path);
    // Parents come first and siblings by name: Atlas 1 and Zone 2 at the top, then Continent 3 and
    // Country 4 with Z_SUPER 2.
    EXPECT_EQ(raw.rows("SELECT Z_NAME, Z_ENT, Z_SUPER FROM Z_PRIMARYKEY ORDER BY Z_ENT"),
              (std::vector<std::vector<std::string>>{
                  {"Atlas", "1", "0"}, {"Zone", "2", "0"}, {"Continent", "3", "2"}, {"Country", "4", "2"}}));
    // The column order and types must match the hand-made layout: ZCODE VARCHAR from Continent's
    // String and ZCODE1 INTEGER from Country's Integer 32.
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
    // A Zone fetch by name returns France as a Country, because subentities are included and the
    // row's Z_ENT picks its entity.
    NSFetchRequest france("Zone");
    france.setPredicate(NSPredicate::predicateWithFormat("name == %@", std::string("France")));
    auto found = o.context()->executeFetchRequest(france);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->entity().name(), "Country");
    auto continent = found[0]->objectForKey("continent");
    ASSERT_NE(continent, nullptr);
    EXPECT_EQ(continent->stringForKey("name"), "Europe");
}
