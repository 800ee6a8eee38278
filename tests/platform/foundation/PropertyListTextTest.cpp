/*
 * Checks how PropertyListSerialization reads XML property lists in different text encodings, how
 * it refuses bad XML, and how text written by dataWithPropertyList reads back. Each test builds
 * bytes with the shared samples (xmlDocument, readOrFail) and the test-support encoders
 * utf16Bytes, utf32Bytes and binaryPlist, then reads them with propertyListWithData. That call's
 * result tests false on failure and carries a format, a value and an error. Expected values come
 * from reading a plain UTF-8 document first, so every other encoding is held to that reading.
 */
#include "platform/foundation/PropertyList.h"
#include "tests/platform/foundation/PropertyListSamples.h"
#include "tests/support/BinaryPlist.h"
#include "tests/support/UTF16.h"

#include <gtest/gtest.h>

using namespace foundation;
using namespace plist_samples;
using testsupport::binaryPlist;

TEST(PropertyList, XMLInUTF16ReadsLikeUTF8) {
    // The name holds a two-, a three- and a four-byte UTF-8 sequence, so UTF-16 has to carry the
    // last one as a surrogate pair.
    const std::string body = "<dict><key>name</key><string>Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x8D\xB3</string>"
                             "<key>goalCalories</key><integer>1800</integer></dict>";
    // The UTF-8 reading is the reference that every case must equal, and the assert checks that
    // the reference itself kept the text.
    const PropertyList expected = readOrFail(xmlDocument(body));
    ASSERT_EQ(expected.objectForKey("name")->asString(), "Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x8D\xB3");
    struct Case { const char* name; std::string bytes; };
    // Both byte orders appear with and without a byte order mark; the two-argument utf16Bytes
    // calls are the cases named as having a mark. One case has no XML declaration at all, and the
    // last puts a UTF-8 mark before a UTF-8 document.
    const Case cases[] = {
        {"big-endian with a mark", testsupport::utf16Bytes(xmlDocument(body, "UTF-16"), true)},
        {"little-endian with a mark", testsupport::utf16Bytes(xmlDocument(body, "UTF-16"), false)},
        {"big-endian without a mark", testsupport::utf16Bytes(xmlDocument(body, "UTF-16"), true, false)},
        {"little-endian without a mark", testsupport::utf16Bytes(xmlDocument(body, "UTF-16"), false, false)},
        {"no declaration", testsupport::utf16Bytes("<plist>" + body + "</plist>", false)},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + xmlDocument(body)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = PropertyListSerialization::propertyListWithData(c.bytes);
        ASSERT_TRUE(read) << read.error;
        EXPECT_EQ(read.format, PropertyListFormat::xml);
        EXPECT_EQ(*read.value, expected);
    }
    // An 8-bit encoding that the declaration names is read as that encoding.
    const PropertyList latin1 = readOrFail(xmlDocument("<string>caf\xE9</string>", "ISO-8859-1"));
    // The single Latin-1 byte 0xE9 must come back as its two-byte UTF-8 form, so the declared
    // encoding wins over reading the byte as broken UTF-8.
    EXPECT_EQ(latin1.asString(), "caf\xC3\xA9");
}

// UTF-32 of either byte order, told by its mark or by the zero bytes around the opening '<', reads
// as the same document in UTF-8 does; bytes that are no UTF-32 text are refused or read as U+FFFD,
// never as other characters.
TEST(PropertyList, XMLInUTF32ReadsLikeUTF8) {
    using namespace std::string_literals;
    const std::string body = "<dict><key>done</key><string>\xE2\x9C\x85 Zo\xC3\xAB \xF0\x9F\x8D\xB3</string>"
                             "<key>goalCalories</key><integer>1800</integer></dict>";
    const PropertyList expected = readOrFail(xmlDocument(body));
    ASSERT_EQ(expected.objectForKey("done")->asString(), "\xE2\x9C\x85 Zo\xC3\xAB \xF0\x9F\x8D\xB3");
    struct Case { const char* name; std::string bytes; };
    const Case cases[] = {
        {"big-endian with a mark", testsupport::utf32Bytes(xmlDocument(body, "UTF-32"), true)},
        {"little-endian with a mark", testsupport::utf32Bytes(xmlDocument(body, "UTF-32"), false)},
        {"big-endian without a mark", testsupport::utf32Bytes(xmlDocument(body, "UTF-32"), true, false)},
        {"little-endian without a mark", testsupport::utf32Bytes(xmlDocument(body, "UTF-32"), false, false)},
        {"no declaration", testsupport::utf32Bytes("<plist>" + body + "</plist>", false, false)},
        {"declared as UTF-32LE", testsupport::utf32Bytes(xmlDocument(body, "UTF-32LE"), false, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = PropertyListSerialization::propertyListWithData(c.bytes);
        ASSERT_TRUE(read) << read.error;
        EXPECT_EQ(read.format, PropertyListFormat::xml);
        EXPECT_EQ(*read.value, expected);
    }

    // A unit past U+10FFFF or a surrogate is one U+FFFD; bytes too few for a unit at the end, or
    // units in an order that is neither, leave no document.
    const std::string open = testsupport::utf32Bytes("<plist><string>a", false, false);
    const std::string close = testsupport::utf32Bytes("b</string></plist>", false, false);
    // Read as little-endian units, the first insert is 0x110000, one past U+10FFFF, and the second
    // is 0xD800, a surrogate. Both sit between 'a' and 'b', so the neighbours must survive as
    // well.
    const std::string beyond = open + "\x00\x00\x11\x00"s + close, surrogate = open + "\x00\xD8\x00\x00"s + close;
    EXPECT_EQ(readOrFail(beyond).asString(), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(readOrFail(surrogate).asString(), "a\xEF\xBF\xBD" "b");
    const std::string le = testsupport::utf32Bytes(xmlDocument(body, "UTF-32"), false, false);
    std::string swappedHalves;
    // Swapping the two 2-byte halves of each 4-byte unit puts the zero bytes where neither byte
    // order has them.
    for (size_t i = 0; i + 4 <= le.size(); i += 4) swappedHalves += le.substr(i + 2, 2) + le.substr(i, 2);
    // The two appended bytes leave a final unit half-complete. Both inputs must fail with a
    // reason, not read as other text.
    for (const std::string& refused : {le + "\x20\x00"s, swappedHalves}) {
        auto read = PropertyListSerialization::propertyListWithData(refused);
        EXPECT_FALSE(read);
        EXPECT_FALSE(read.error.empty());
    }
}

TEST(PropertyList, EveryStringReadIsValidUTF8) {
    using namespace std::string_literals;
    // Stray bytes in UTF-8 XML, an unpaired surrogate in UTF-16 XML, and bad text in binary
    // strings each become U+FFFD; the rest of the text stays.
    const std::string unpaired = testsupport::utf16Bytes("<plist><string>a", false) + "\x00\xD8"s +
                                 testsupport::utf16Bytes("b</string></plist>", false, false);
    struct Case { const char* name; std::string bytes; std::string expected; };
    // Each bad spot must become exactly one U+FFFD, so a reader that dropped it or swallowed the
    // following 'b' fails. A truncated sequence at the end also gives one U+FFFD, not one per
    // byte.
    const Case cases[] = {
        {"stray byte in UTF-8 XML", xmlDocument("<string>a\xFF" "b</string>"), "a\xEF\xBF\xBD" "b"},
        {"truncated sequence in UTF-8 XML", xmlDocument("<string>a\xE2\x82</string>"), "a\xEF\xBF\xBD"},
        {"unpaired surrogate in UTF-16 XML", unpaired, "a\xEF\xBF\xBD" "b"},
        {"binary ASCII string with a high byte", binaryPlist({"\x53" "a\xFF" "b"s}), "a\xEF\xBF\xBD" "b"},
        {"binary UTF-16 string with a lone low surrogate", binaryPlist({"\x62\xDC\x00\x00\x41"s}), "\xEF\xBF\xBD" "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PropertyList v = readOrFail(c.bytes);
        EXPECT_EQ(v.asString(), c.expected);
    }
}

TEST(PropertyList, MalformedXMLIsRefusedWithAReason) {
    // Integers here are empty, carry letters, equal 2^64, fall one below the signed minimum, or
    // have a hex prefix with no digits. Reals are empty or use a comma. Dates are an impossible
    // day, lack the Z, use hour 24, have a three-digit year or have a point with no digits. Data
    // has a non-base64 character or data after padding. The rest break structure: an unknown tag,
    // keys without values and values without keys, text where elements belong, two top-level
    // values, an empty body, an undefined entity and a NUL character reference.
    const char* bodies[] = {
        "<integer></integer>",
        "<integer>12a</integer>",
        "<integer>18446744073709551616</integer>",
        "<integer>-9223372036854775809</integer>",
        "<integer>0x</integer>",
        "<real></real>",
        "<real>1,5</real>",
        "<date>2026-02-30T00:00:00Z</date>",
        "<date>2026-12-14T05:58:24</date>",
        "<date>2026-12-14T24:00:00Z</date>",
        "<date>226-12-14T05:58:24Z</date>",
        "<date>2026-12-14T05:58:24.Z</date>",
        "<data>AA*B</data>",
        "<data>AA==AA</data>",
        "<unknown/>",
        "<dict><key>a</key></dict>",
        "<dict><string>no key</string></dict>",
        "<dict><key>a</key><key>b</key><true/></dict>",
        "<array><key>a</key></array>",
        "<array>text</array>",
        "<string>a<b/></string>",
        "<true>yes</true>",
        "<true/><false/>",
        "",
        "<string>&undefined;</string>",
        "<dict><key>a&#0;b</key><true/></dict>",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        auto read = PropertyListSerialization::propertyListWithData(xmlDocument(body));
        EXPECT_FALSE(read);
        EXPECT_FALSE(read.error.empty());
    }
}

TEST(PropertyList, XMLEntitiesAreNeverDeclaredOrFetched) {
    // Each level repeats the one before it 16 times, so the four references would grow to 40 × 16
    // × 16 × 4 = 40960 characters.
    const std::string laughs =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [\n"
        "<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">\n"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
        "]>\n<plist><string>&c;&c;&c;&c;</string></plist>";
    const std::string external =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY secret SYSTEM \"file:///etc/hostname\">]>\n"
        "<plist><string>&secret;</string></plist>";
    const std::string declaredButUnused =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY x \"y\">]>\n<plist><string>z</string></plist>";
    const std::string parameter =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY % p SYSTEM \"file:///etc/hostname\"> %p;]>\n"
        "<plist><string>z</string></plist>";
    // Every document declares an entity, including one that is never used, and each must be
    // refused with a reason. So the declaration alone ends the read, before any expansion or file
    // access.
    for (const std::string& doc : {laughs, external, declaredButUnused, parameter}) {
        SCOPED_TRACE(doc);
        auto read = PropertyListSerialization::propertyListWithData(doc);
        EXPECT_FALSE(read);
        EXPECT_FALSE(read.error.empty());
    }
}

TEST(PropertyList, WrittenTextReadsBack) {
    struct Case { const char* name; std::string written; std::string read; };
    const Case cases[] = {
        {"markup", "<a> & \"b\"", "<a> & \"b\""},
        {"line breaks and tabs", "a\nb\r\nc\rd\te", "a\nb\r\nc\rd\te"},
        {"non-ASCII and astral", "Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x98\x80", "Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"empty", "", ""},
        {"NUL", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"control characters", "a\x01" "b\x1F", "a\x01" "b\x1F"},
        {"ill-formed UTF-8", "a\xFF", "a\xEF\xBF\xBD"},
        {"noncharacter", "a\xEF\xBF\xBF", "a\xEF\xBF\xBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same text serves as both key and value, so both writers are checked on keys and on
        // values.
        const PropertyList value(PropertyList::Dictionary{{c.written, c.written}});
        // Binary holds every character.
        auto binary = PropertyListSerialization::dataWithPropertyList(value, PropertyListFormat::binary);
        ASSERT_TRUE(binary);
        // Ill-formed UTF-8 already becomes U+FFFD through binary, which is why that case's read
        // column differs from its written one.
        EXPECT_EQ(readOrFail(*binary), PropertyList(PropertyList::Dictionary{{c.read, c.read}}));
        // XML cannot hold NUL, C0 controls or U+FFFF: they read back as U+FFFD, everything else as written.
        auto xml = PropertyListSerialization::dataWithPropertyList(value, PropertyListFormat::xml);
        ASSERT_TRUE(xml);
        std::string expected;
        // Derives the expected XML reading byte by byte from the read column. For the
        // control-character case, 'a', 0x01, 'b', 0x1F becomes a, U+FFFD, b, U+FFFD; tab, newline
        // and carriage return stay as they are.
        for (size_t i = 0; i < c.read.size(); ++i) {
            const auto b = static_cast<unsigned char>(c.read[i]);
            if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') {
                expected += "\xEF\xBF\xBD";
            } else if (c.read.compare(i, 3, "\xEF\xBF\xBF") == 0) {
                expected += "\xEF\xBF\xBD";
                i += 2;
            } else {
                expected += c.read[i];
            }
        }
        EXPECT_EQ(readOrFail(*xml), PropertyList(PropertyList::Dictionary{{expected, expected}}));
    }
}
