#include "platform/foundation/PropertyList.h"
#include "tests/platform/foundation/PropertyListSamples.h"
#include "tests/support/BinaryPlist.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sys/stat.h>

using namespace foundation;
using namespace plist_samples;
using testsupport::binaryPlist;

TEST(PropertyList, BothFormatsRoundTripEveryKind) {
    for (auto format : {PropertyListFormat::xml, PropertyListFormat::binary}) {
        SCOPED_TRACE(format == PropertyListFormat::xml ? "xml" : "binary");
        auto bytes = PropertyListSerialization::dataWithPropertyList(sample(), format);
        ASSERT_TRUE(bytes);
        auto read = PropertyListSerialization::propertyListWithData(*bytes);
        ASSERT_TRUE(read) << read.error;
        EXPECT_EQ(read.format, format);
        EXPECT_EQ(*read.value, sample());
        EXPECT_EQ(read.value->objectForKey("negative")->asInteger(), -42);
    }
}

TEST(PropertyList, XMLWrittenByHandReads) {
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>goalCalories</key><integer>-2000</integer>
  <key>w</key><real>70.5</real>
  <key>when</key><date>2026-12-14T05:58:24Z</date>
  <key>ok</key><true/>
</dict></plist>)";
    auto read = PropertyListSerialization::propertyListWithData(xml);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.value->objectForKey("goalCalories")->asInteger(), -2000);
    EXPECT_EQ(read.value->objectForKey("w")->asReal(), 70.5);
    EXPECT_EQ(read.value->objectForKey("when")->asDate()->iso8601(), "2026-12-14T05:58:24Z");
    EXPECT_TRUE(read.value->objectForKey("ok")->asBool());
    EXPECT_EQ(read.value->objectForKey("missing"), nullptr);
}

TEST(PropertyList, HandMadeBinaryObjects) {
    using namespace std::string_literals;
    // {"k": -1 (8 bytes), "u": "é€" (UTF-16), "big": 16-byte integer 7}
    auto plist = binaryPlist({"\xD3\x01\x02\x03\x04\x05\x06"s, "\x51" "k"s, "\x51" "u"s, "\x53" "big"s,
                              "\x13\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s, "\x62\x00\xE9\x20\xAC"s,
                              "\x14"s + std::string(15, '\0') + "\x07"s});
    auto read = PropertyListSerialization::propertyListWithData(plist);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.value->objectForKey("k")->asInteger(), -1);
    EXPECT_EQ(read.value->objectForKey("u")->asString(), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(read.value->objectForKey("big")->asInteger(), 7);

    const std::string damaged[] = {
        binaryPlist({"\xA1\x00"s}),                        // an array that holds itself
        binaryPlist({"\xA1\x01"s, "\xA1\x00"s}),           // two arrays holding each other
        binaryPlist({"\xD1\x01\x02"s, "\x53" "a\x00" "b"s, "\x09"s}),  // a key with a NUL: accepted or refused, no abort
        binaryPlist({"\xD1\x01\x02"s, "\x10\x01"s, "\x09"s}),    // a key that is not a string
        binaryPlist({"\xA2\x01\x07"s, "\x09"s}),           // a reference past the objects
        binaryPlist({"\x5F\x13\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s}),  // a string longer than the data
        binaryPlist({"\x62\x00"s}),                        // half a UTF-16 string
        binaryPlist({"\x75"s}),                             // an unknown marker
    };
    for (const auto& bytes : damaged) {
        auto r = PropertyListSerialization::propertyListWithData(bytes);
        if (!r) {
            EXPECT_FALSE(r.error.empty());
        }
    }
    EXPECT_FALSE(PropertyListSerialization::propertyListWithData(damaged[0]));
    EXPECT_FALSE(PropertyListSerialization::propertyListWithData(damaged[3]));

    // Sharing one object many times over must not expand without bound.
    std::vector<std::string> chain;
    for (int i = 0; i < 60; ++i) chain.push_back(std::string("\xA2") + static_cast<char>(i + 1) + static_cast<char>(i + 1));
    chain.push_back("\x09");
    EXPECT_FALSE(PropertyListSerialization::propertyListWithData(binaryPlist(chain)));
}

TEST(PropertyList, XMLKeysWithANulCharacterAreRefused) {
    for (const char* xml : {"<plist><dict><key>a&#0;b</key><true/></dict></plist>",
                            "<plist><dict><key>a&#x0;b</key><true/></dict></plist>",
                            "<plist><dict><key>a&#x110000;</key><true/></dict></plist>"}) {
        SCOPED_TRACE(xml);
        EXPECT_FALSE(PropertyListSerialization::propertyListWithData(xml));
    }
    const std::string withNul("<plist><dict><key>a\0b</key><true/></dict></plist>", 48);
    EXPECT_FALSE(PropertyListSerialization::propertyListWithData(withNul));
    EXPECT_TRUE(PropertyListSerialization::propertyListWithData("<plist><dict><key>&#65;</key><true/></dict></plist>"));
}

TEST(PropertyList, FilesAreWrittenAtomically) {
    testsupport::TempDir dir;
    const auto path = dir / "Settings.plist";
    EXPECT_FALSE(PropertyListSerialization::readFile(path));
    ASSERT_TRUE(PropertyListSerialization::writeFile(path, sample(), PropertyListFormat::binary));
    ASSERT_TRUE(PropertyListSerialization::writeFile(path, sample()));
    auto read = PropertyListSerialization::readFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read.format, PropertyListFormat::xml);
    EXPECT_EQ(*read.value, sample());
    // Nothing but the file itself is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);

    std::string error;
    EXPECT_FALSE(PropertyListSerialization::writeFile(dir / "missing-dir" / "x.plist", sample(),
                                                      PropertyListFormat::xml, &error));
    EXPECT_FALSE(error.empty());
    PropertyList withNull(PropertyList::Dictionary{{"a", PropertyList()}});
    EXPECT_FALSE(PropertyListSerialization::writeFile(path, withNull));
    EXPECT_EQ(*PropertyListSerialization::readFile(path).value, sample());
}

TEST(PropertyList, TypedReadsOfTheWrongKindAreEmpty) {
    PropertyList text("12");
    EXPECT_EQ(text.asInteger(), 0);
    EXPECT_FALSE(text.numberValue().has_value());
    EXPECT_TRUE(PropertyList(int64_t{3}).isNumber());
    EXPECT_EQ(PropertyList(true).numberValue(), NSNumber::withBool(true));
    EXPECT_TRUE(PropertyList(3.5).asString().empty());
    EXPECT_TRUE(PropertyList(3.5).asArray().empty());
    EXPECT_EQ(PropertyList(3.5).objectForKey("a"), nullptr);
    PropertyList d;
    d.setObject("k", 1);
    d.removeObjectForKey("missing");
    EXPECT_EQ(d.objectForKey("k")->asInteger(), 1);
}

TEST(PropertyList, BinaryWriterStoresEqualValuesOnce) {
    const std::string text(100, 'w');
    PropertyList::Array items;
    for (int i = 0; i < 50; ++i) {
        items.emplace_back(PropertyList::Dictionary{{"name", text}, {"count", 1000000}, {"on", true}});
    }
    auto bytes = PropertyListSerialization::dataWithPropertyList(PropertyList(items), PropertyListFormat::binary);
    ASSERT_TRUE(bytes);
    EXPECT_LT(bytes->size(), 2 * text.size() + 50 * 20);
    EXPECT_EQ(readOrFail(*bytes), PropertyList(items));
}

// A container file that is not a regular file, or far too large for a property list, is refused at
// once with a reason: it neither waits for a writer nor reads until memory runs out.
TEST(PropertyList, FilesThatAreNotPropertyListFilesAreRefused) {
    testsupport::TempDir dir;
    const auto good = dir / "good.plist";
    ASSERT_TRUE(PropertyListSerialization::writeFile(good, sample()));
    ASSERT_EQ(::mkfifo((dir / "fifo.plist").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "zero.plist");
    std::filesystem::create_symlink(good, dir / "link.plist");
    std::filesystem::create_directory(dir / "folder.plist");
    {
        // Sparse: no disk is used for the bytes past the cap.
        std::ofstream big(dir / "big.plist", std::ios::binary);
        big << "<?xml version=\"1.0\"?><plist><string>";
    }
    std::filesystem::resize_file(dir / "big.plist", (8u << 20) + 1);

    struct Case { const char* name; bool reads; };
    const Case cases[] = {
        {"good.plist", true}, {"link.plist", true},    {"fifo.plist", false}, {"zero.plist", false},
        {"folder.plist", false}, {"big.plist", false}, {"none.plist", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = PropertyListSerialization::readFile(dir / c.name);
        EXPECT_EQ(read.value.has_value(), c.reads) << read.error;
        if (c.reads) {
            EXPECT_EQ(*read.value, sample());
        } else {
            EXPECT_NE(read.error.find(c.name), std::string::npos) << read.error;
        }
    }
}
