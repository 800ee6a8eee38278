/*
 * Checks how a UUID attribute is kept in the SQLite store and read back. makeTagStore saves one
 * tag through a context, then adds rows by raw SQL so that any value can be placed in the ZUUID
 * column. The first test reads 16-byte blobs back as both text and bytes, and shows that setValue
 * turns down values that are not identifiers. The second test puts one wrong value in the column
 * and expects the whole store to be refused, with an error that names the file, the column and
 * what it holds.
 */
#include "TestStore.h"

#include <algorithm>

using namespace coredata;
using testmodel::RawDB;
using testmodel::TempDir;

namespace {

// The only entity is Tag, whose name and uuid may both be empty, so a NULL uuid is allowed.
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
        // The model declares no configuration, so the description names none.
        auto o = testmodel::open(NSManagedObjectModel::modelWithXML(kTagsXML), {testmodel::sqliteDescription(path, std::nullopt)});
        auto tag = o.context()->insertNewObjectForEntityForName("Tag");
        tag->setString("name", "made");
        // The UUID is given as lower-case text and is saved as a 16-byte blob, as the next test
        // checks.
        tag->setString("uuid", "e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
        EXPECT_TRUE(o.context()->save());
    }
    RawDB db(path);
    // Each row supplies the name and uuid values as SQL text. Z_ENT 1 is Tag, the model's only
    // entity.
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
    // The saved tag's blob reads back as the identifier's hex digits, with no dashes.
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
    // Four tags are expected: the one made through the context and the three added by SQL.
    ASSERT_EQ(tags.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Tags are found by name, since the fetch order is not relied on.
        auto it = std::find_if(tags.begin(), tags.end(), [&](const auto& t) { return t->stringForKey("name") == c.name; });
        ASSERT_NE(it, tags.end());
        // A NULL column gives nullopt both as text and as bytes.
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
    // The holds field is the phrase that the detailed description must contain for that value.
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
        // Each store holds the valid tag plus one bad row, and one bad row is enough to refuse it.
        const std::string path = makeTagStore(dir, {c.row});
        auto o = testmodel::open(NSManagedObjectModel::modelWithXML(kTagsXML), {testmodel::sqliteDescription(path, std::nullopt)});
        ASSERT_TRUE(o.errors.at(0).has_value());
        EXPECT_EQ(o.errors[0]->code(), NSPersistentStoreIncompatibleVersionHashError);
        const std::string* detail = o.errors[0]->userInfo().find("NSDetailedErrorDescription");
        ASSERT_NE(detail, nullptr);
        // The column is named as TABLE.COLUMN, here ZTAG.ZUUID.
        EXPECT_NE(detail->find("ZTAG.ZUUID"), std::string::npos) << *detail;
        EXPECT_NE(detail->find(c.holds), std::string::npos) << *detail;
        // The file name is looked for in the full userInfo description rather than under one key.
        EXPECT_NE(o.errors[0]->userInfo().description().find("Tags.sqlite"), std::string::npos);
        // Tag lives only in the refused store, so the fetch returns nothing.
        EXPECT_TRUE(o.context()->executeFetchRequest(NSFetchRequest("Tag")).empty());
    }
}
