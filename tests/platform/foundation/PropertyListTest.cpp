#include "platform/foundation/PropertyList.h"
#include "platform/foundation/TextEncoding.h"
#include "tests/support/BinaryPlist.h"
#include "tests/support/Mutations.h"
#include "tests/support/TempDir.h"
#include "tests/support/UTF16.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sys/stat.h>

using namespace foundation;
using testsupport::binaryPlist;
using testsupport::marker;

namespace {

PropertyList sample() {
    PropertyList::Dictionary nested{{"flag", true}, {"list", PropertyList::Array{1, -2, 2.5, "x"}}};
    return PropertyList(PropertyList::Dictionary{
        {"negative", int64_t{-42}},
        {"min", std::numeric_limits<int64_t>::min()},
        {"big", std::numeric_limits<int64_t>::max()},
        {"real", 2475.5},
        {"name", "Zoë & <friends>"},
        {"empty", ""},
        {"date", *NSDate::fromISO8601("2026-12-14T05:58:24Z")},
        {"data", PropertyList::Data{0, 1, 2, 255}},
        {"off", false},
        {"nested", nested},
        {"emptyList", PropertyList::Array{}},
        {"emptyDict", PropertyList::Dictionary{}},
    });
}

}  // namespace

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

TEST(PropertyList, DamagedInputGivesAnErrorNeverACrash) {
    for (auto format : {PropertyListFormat::xml, PropertyListFormat::binary}) {
        const std::string whole = *PropertyListSerialization::dataWithPropertyList(sample(), format);
        // Every truncation, and every single-byte corruption of the binary form.
        for (size_t n = 0; n < whole.size(); ++n) {
            auto read = PropertyListSerialization::propertyListWithData(std::string_view(whole).substr(0, n));
            if (!read) {
                EXPECT_FALSE(read.error.empty());
            }
        }
        if (format == PropertyListFormat::binary) {
            for (size_t i = 8; i < whole.size(); ++i) {
                std::string bad = whole;
                bad[i] = static_cast<char>(bad[i] ^ 0x5A);
                (void)PropertyListSerialization::propertyListWithData(bad);
            }
        }
    }
    const std::string cases[] = {
        "", "   ", "bplist00", "hello", "<plist>", "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><key>a</key><integer>1</integer>", "\xEF\xBB\xBF", std::string("bplist00\0\0\0\0", 12),
        std::string(10000, '<'), "<plist>" + std::string(3000, '[') + "</plist>",
        [] { std::string s = "<plist>"; for (int i = 0; i < 2000; ++i) s += "<array>"; return s + "</plist>"; }(),
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.substr(0, 40));
        auto read = PropertyListSerialization::propertyListWithData(c);
        if (!read) {
            EXPECT_FALSE(read.error.empty());
        }
    }
    EXPECT_FALSE(PropertyListSerialization::propertyListWithData(""));
    EXPECT_FALSE(PropertyListSerialization::propertyListWithData("not a plist"));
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

namespace {

std::string xmlDocument(const std::string& body, const std::string& declaration = "UTF-8") {
    return "<?xml version=\"1.0\" encoding=\"" + declaration +
           "\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">" + body + "</plist>\n";
}

PropertyList readOrFail(std::string_view bytes) {
    auto read = PropertyListSerialization::propertyListWithData(bytes);
    EXPECT_TRUE(read) << read.error;
    return read ? *read.value : PropertyList();
}

// Seconds from 2001-01-01T00:00:00Z, worked out apart from the code under test.
constexpr double k1800 = -6342969600.0;      // 1800-01-01T00:00:00Z
constexpr double k2100Noon = 3124180800.0;   // 2100-01-01T12:00:00Z
constexpr double kDistantFuture = 63113904000.0;  // 4001-01-01T00:00:00Z
constexpr double kYearOne = -63113904000.0;  // 0001-01-01T00:00:00Z, proleptic Gregorian

}  // namespace

// Each XML value reads as the same value does from the binary form that our writer makes of it.
TEST(PropertyList, XMLReadsWhatTheBinaryFormReads) {
    const uint64_t u64max = std::numeric_limits<uint64_t>::max();
    struct Case { const char* xml; PropertyList expected; };
    const Case cases[] = {
        {"<date>1800-01-01T00:00:00Z</date>", NSDate(k1800)},
        {"<date>2100-01-01T12:00:00Z</date>", NSDate(k2100Noon)},
        {"<date>4001-01-01T00:00:00Z</date>", NSDate(kDistantFuture)},
        {"<date>0001-01-01T00:00:00Z</date>", NSDate(kYearOne)},
        {"<date>2100-01-01T12:00:00.25Z</date>", NSDate(k2100Noon + 0.25)},
        {"<date>1800-01-01T00:00:00.75Z</date>", NSDate(k1800 + 0.75)},
        {"<date>2001-01-01T00:00:00.000001Z</date>", NSDate(0.000001)},
        {"<date> 1969-12-31T23:59:59Z </date>", NSDate(-978307201.0)},
        {"<integer>18446744073709551615</integer>", PropertyList(u64max)},
        {"<integer>9223372036854775808</integer>", PropertyList(uint64_t{1} << 63)},
        {"<integer>9223372036854775807</integer>", PropertyList(std::numeric_limits<int64_t>::max())},
        {"<integer>-9223372036854775808</integer>", PropertyList(std::numeric_limits<int64_t>::min())},
        {"<integer>-42</integer>", PropertyList(-42)},
        {"<integer>+7</integer>", PropertyList(7)},
        {"<integer>0x1F</integer>", PropertyList(31)},
        {"<integer>\n  256\n</integer>", PropertyList(256)},
        {"<real>-0.5</real>", PropertyList(-0.5)},
        {"<real>1e300</real>", PropertyList(1e300)},
        {"<real>+infinity</real>", PropertyList(std::numeric_limits<double>::infinity())},
        {"<real>12</real>", PropertyList(12.0)},
        {"<string>a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;</string>", PropertyList("a & b <c> \"d\" 'e'")},
        {"<string>caf&#233; &#x20AC; &#x1F600;</string>", PropertyList("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80")},
        {"<string><![CDATA[<not markup> & more]]></string>", PropertyList("<not markup> & more")},
        {"<string>  spaced\n  lines  </string>", PropertyList("  spaced\n  lines  ")},
        {"<string/>", PropertyList("")},
        {"<data>\n\tAAEC\n\t/w==\n</data>", PropertyList(PropertyList::Data{0, 1, 2, 255})},
        {"<data>QUJD REVG\r\nR0g=</data>", PropertyList(PropertyList::Data{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'})},
        {"<data></data>", PropertyList(PropertyList::Data{})},
        {"<array><integer>-1</integer><integer>18446744073709551615</integer><true/><false/></array>",
         PropertyList(PropertyList::Array{-1, u64max, true, false})},
        {"<dict><key>k</key><string>1</string><key>k</key><string>2</string></dict>",
         PropertyList(PropertyList::Dictionary{{"k", "2"}})},
        {"<dict><!-- a note --><key>a</key><?pi ignored?><dict/></dict>",
         PropertyList(PropertyList::Dictionary{{"a", PropertyList::Dictionary{}}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        const PropertyList fromXML = readOrFail(xmlDocument(c.xml));
        auto binary = PropertyListSerialization::dataWithPropertyList(c.expected, PropertyListFormat::binary);
        ASSERT_TRUE(binary);
        const PropertyList fromBinary = readOrFail(*binary);
        EXPECT_EQ(fromXML, c.expected);
        EXPECT_EQ(fromBinary, c.expected);
        if (fromXML.isDate() && c.expected.isDate()) {
            EXPECT_EQ(fromXML.asDate()->timeIntervalSinceReferenceDate(),
                      c.expected.asDate()->timeIntervalSinceReferenceDate());
        }
    }
    // A bare value with no <plist> around it reads too.
    EXPECT_EQ(readOrFail("<integer>5</integer>"), PropertyList(5));
}

TEST(PropertyList, IntegersBeyondTheSignedRangeStayUnsigned) {
    const PropertyList big = readOrFail(xmlDocument("<integer>18446744073709551615</integer>"));
    EXPECT_TRUE(big.isInteger());
    EXPECT_TRUE(big.isNumber());
    EXPECT_TRUE(big.isUnsignedBeyondSignedRange());
    EXPECT_EQ(big.unsignedIntegerValue(), std::numeric_limits<uint64_t>::max());
    // A reader that wants a signed integer sees the wrong kind, not -1 or a clamped value.
    EXPECT_EQ(big.integerValue(), std::nullopt);
    EXPECT_EQ(big.asReal(), 18446744073709551615.0);
    EXPECT_TRUE(big.asBool());

    struct Case { PropertyList value; std::optional<int64_t> integer; std::optional<uint64_t> unsignedInteger; };
    const Case cases[] = {
        {PropertyList(-1), -1, std::nullopt},
        {PropertyList(uint64_t{5}), 5, 5u},
        {PropertyList(true), 1, std::nullopt},
        {PropertyList(3.7), 3, std::nullopt},
        {PropertyList(-3.7), -3, std::nullopt},
        {PropertyList(1e19), std::nullopt, std::nullopt},
        {PropertyList(-1e19), std::nullopt, std::nullopt},
        {PropertyList(std::nan("")), std::nullopt, std::nullopt},
        {PropertyList("12"), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.integerValue(), c.integer);
        EXPECT_EQ(c.value.unsignedIntegerValue(), c.unsignedInteger);
    }
    // One value, one form: an unsigned 5 is the signed 5.
    EXPECT_EQ(PropertyList(uint64_t{5}), PropertyList(int64_t{5}));
    EXPECT_FALSE(PropertyList(uint64_t{5}).isUnsignedBeyondSignedRange());
}

TEST(PropertyList, BinaryIntegersOfEverySize) {
    using namespace std::string_literals;
    struct Case { std::string object; std::optional<PropertyList> expected; };
    const Case cases[] = {
        {"\x10\xFF"s, PropertyList(255)},
        {"\x11\xFF\xFF"s, PropertyList(65535)},
        {"\x12\xFF\xFF\xFF\xFF"s, PropertyList(int64_t{4294967295})},
        {"\x13\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s, PropertyList(-1)},
        {"\x14"s + std::string(8, '\0') + std::string(8, '\xFF'), PropertyList(std::numeric_limits<uint64_t>::max())},
        {"\x14"s + std::string(8, '\xFF') + "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFE"s, PropertyList(-2)},
        {"\x14"s + std::string(7, '\0') + "\x01"s + std::string(8, '\0'), std::nullopt},  // 2^64
        {"\x14"s + std::string(8, '\xFF') + std::string(8, '\0'), std::nullopt},  // below -2^63
    };
    for (const Case& c : cases) {
        auto bytes = binaryPlist({c.object});
        auto read = PropertyListSerialization::propertyListWithData(bytes);
        if (c.expected) {
            ASSERT_TRUE(read) << read.error;
            EXPECT_EQ(*read.value, *c.expected);
        } else {
            EXPECT_FALSE(read);
            EXPECT_FALSE(read.error.empty());
        }
    }
}

TEST(PropertyList, EveryIntegerAndDateRoundTripsThroughBothForms) {
    PropertyList::Array values;
    for (uint64_t u : {uint64_t{0}, uint64_t{255}, uint64_t{256}, uint64_t{65535}, uint64_t{65536},
                       uint64_t{4294967295}, uint64_t{4294967296}, uint64_t{1} << 63, ~uint64_t{0}})
        values.push_back(PropertyList(u));
    for (int64_t i : {int64_t{-1}, int64_t{-256}, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()})
        values.push_back(PropertyList(i));
    for (double t : {k1800, k2100Noon, kDistantFuture, kYearOne, -kDistantFuture * 2, 0.0})
        values.push_back(PropertyList(NSDate(t)));
    for (auto format : {PropertyListFormat::xml, PropertyListFormat::binary}) {
        SCOPED_TRACE(format == PropertyListFormat::xml ? "xml" : "binary");
        auto bytes = PropertyListSerialization::dataWithPropertyList(PropertyList(values), format);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(readOrFail(*bytes), PropertyList(values));
    }
    // XML keeps whole seconds, as the platform writes it; binary keeps the fraction.
    const PropertyList fraction(NSDate(k1800 + 0.75));
    auto xml = PropertyListSerialization::dataWithPropertyList(fraction, PropertyListFormat::xml);
    ASSERT_TRUE(xml);
    EXPECT_EQ(readOrFail(*xml), PropertyList(NSDate(k1800)));
    auto binary = PropertyListSerialization::dataWithPropertyList(fraction, PropertyListFormat::binary);
    ASSERT_TRUE(binary);
    EXPECT_EQ(readOrFail(*binary), fraction);
    // A date XML cannot write is an error, not a file that will not read back.
    std::string error;
    EXPECT_FALSE(PropertyListSerialization::dataWithPropertyList(PropertyList(NSDate(std::nan(""))),
                                                                PropertyListFormat::xml, &error));
    EXPECT_FALSE(error.empty());
}

TEST(PropertyList, XMLInUTF16ReadsLikeUTF8) {
    const std::string body = "<dict><key>name</key><string>Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x8D\xB3</string>"
                             "<key>goalCalories</key><integer>1800</integer></dict>";
    const PropertyList expected = readOrFail(xmlDocument(body));
    ASSERT_EQ(expected.objectForKey("name")->asString(), "Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x8D\xB3");
    struct Case { const char* name; std::string bytes; };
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
    EXPECT_EQ(latin1.asString(), "caf\xC3\xA9");
}

TEST(PropertyList, EveryStringReadIsValidUTF8) {
    using namespace std::string_literals;
    // Stray bytes in UTF-8 XML, an unpaired surrogate in UTF-16 XML, and bad text in binary
    // strings each become U+FFFD; the rest of the text stays.
    const std::string unpaired = testsupport::utf16Bytes("<plist><string>a", false) + "\x00\xD8"s +
                                 testsupport::utf16Bytes("b</string></plist>", false, false);
    struct Case { const char* name; std::string bytes; std::string expected; };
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
    for (const std::string& doc : {laughs, external, declaredButUnused, parameter}) {
        SCOPED_TRACE(doc);
        auto read = PropertyListSerialization::propertyListWithData(doc);
        EXPECT_FALSE(read);
        EXPECT_FALSE(read.error.empty());
    }
}

namespace {

// The nodes of a value and the bytes of its strings, keys and data.
void measure(const PropertyList& v, size_t& nodes, size_t& bytes) {
    ++nodes;
    bytes += v.asString().size() + v.asData().size();
    for (const auto& item : v.asArray()) measure(item, nodes, bytes);
    for (const auto& [key, item] : v.asDictionary()) {
        bytes += key.size();
        measure(item, nodes, bytes);
    }
}

// What a read is charged in memory for a value: each value's place in a list (the result's place
// apart), each dictionary member's node with the key and the links of the tree, and a block for each
// text and data.
constexpr size_t kValueBytes = sizeof(PropertyList);
constexpr size_t kBlockBytes = 2 * sizeof(void*);
constexpr size_t kMemberBytes = sizeof(std::pair<const std::string, PropertyList>) + 4 * sizeof(void*) + kBlockBytes;

size_t heldBytes(const PropertyList& v) {
    auto block = [](size_t n) { return n == 0 ? 0 : n + kBlockBytes; };
    size_t bytes = block(v.asString().size()) + block(v.asData().size()) + v.asArray().size() * kValueBytes;
    for (const auto& item : v.asArray()) bytes += heldBytes(item);
    for (const auto& [key, item] : v.asDictionary()) bytes += kMemberBytes + block(key.size()) + heldBytes(item);
    return bytes;
}

}  // namespace

TEST(PropertyList, SharedReferencesCannotExpandFarBeyondTheInput) {
    // Twenty-four arrays, each holding the next one twice: 138 bytes that describe 2^24 nodes.
    std::vector<std::string> chain;
    for (int i = 0; i < 24; ++i) chain.push_back(std::string("\xA2") + static_cast<char>(i + 1) + static_cast<char>(i + 1));
    chain.push_back("\x09");
    const std::string doubling = binaryPlist(chain);
    ASSERT_LT(doubling.size(), 150u);
    auto read = PropertyListSerialization::propertyListWithData(doubling);
    EXPECT_FALSE(read);
    EXPECT_NE(read.error.find("too large"), std::string::npos) << read.error;

    // One string of 150 bytes referred to from 14 dictionaries of 14 entries: far more text than
    // bytes in the file, as a writer that stores equal values once makes it.
    std::vector<std::string> objects;
    std::string top = "\xAE";
    for (int i = 0; i < 14; ++i) top += static_cast<char>(1);
    objects.push_back(top);
    std::string dict = "\xDE";
    for (int i = 0; i < 14; ++i) dict += static_cast<char>(2 + i);
    for (int i = 0; i < 14; ++i) dict += static_cast<char>(16);
    objects.push_back(dict);
    for (int i = 0; i < 14; ++i) objects.push_back(std::string("\x51") + static_cast<char>('a' + i));
    objects.push_back("\x5F\x10\x96" + std::string(150, 'x'));
    const std::string shared = binaryPlist(objects);
    auto fine = PropertyListSerialization::propertyListWithData(shared);
    ASSERT_TRUE(fine) << fine.error;
    size_t nodes = 0, bytes = 0;
    measure(*fine.value, nodes, bytes);
    EXPECT_EQ(nodes, 1u + 14u * 15u);
    EXPECT_GT(bytes, 14u * 14u * 150u);
    EXPECT_GT(bytes, 100 * shared.size());
}

// A read holds at most sixteen bytes of memory per byte of its input plus 1 MiB: each value is
// charged for its place in a list or in a dictionary member's node, and text and data for their
// blocks. Each pair of files below has the same size: the first reaches the limit exactly and
// reads, the second passes it by one byte and is refused, by the charge named.
TEST(PropertyList, ReadBudgetHoldsAtItsBoundary) {
    // [the top array, D, A, X, S, three keys, `true` and `padding` unread bytes], the top holding
    // D, A, X and S in the order given: D a dictionary of three members, A a list of q references,
    // X data of ten bytes, S a string of t bytes.
    auto file = [](const std::string& order, size_t q, size_t t, size_t padding) {
        return binaryPlist({marker(0xA, 4) + order,
                            "\xD3\x05\x06\x07\x08\x08\x08",
                            marker(0xA, q) + std::string(q, '\x08'),
                            marker(0x4, 10) + std::string(10, 'x'),
                            marker(0x5, t) + std::string(t, 's'),
                            "\x51" "a",
                            "\x51" "b",
                            "\x51" "c",
                            "\x09" + std::string(padding, 'p')});
    };
    auto charged = [](size_t q, size_t t) {
        return (1 + 4 + q) * kValueBytes + 3 * (kMemberBytes + 1 + kBlockBytes) + (10 + kBlockBytes) +
               (t + kBlockBytes);
    };
    auto limit = [](size_t inputBytes) { return 16 * inputBytes + (size_t{1} << 20); };
    // A list long enough to need the spare MiB, then a string of 15 to 254 bytes (so that its
    // marker keeps its size) and the padding that make the charges meet the limit exactly.
    // Each reference and each byte of the string adds one byte to the file.
    const size_t q0 = 26000, size0 = file("\x01\x02\x03\x04", q0, 15, 0).size();
    size_t q = 0, t = 0, padding = 0;
    for (size_t list = q0; list < q0 + 1000 && t == 0; ++list) {
        for (size_t len = 15; len < 254 && t == 0; ++len) {
            const size_t unpadded = size0 + (list - q0) + (len - 15);
            if (charged(list, len) >= limit(unpadded) + 16 && (charged(list, len) - limit(unpadded)) % 16 == 0) {
                q = list;
                t = len;
                padding = (charged(list, len) - limit(unpadded)) / 16;
            }
        }
    }
    ASSERT_NE(t, 0u);

    struct Case { const char* name; std::string order; };
    const Case cases[] = {
        {"the string crosses", "\x01\x02\x03\x04"},
        {"the list's room crosses", "\x04\x01\x03\x02"},
        {"the dictionary's keys cross", "\x04\x02\x03\x01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string atLimit = file(c.order, q, t, padding), overLimit = file(c.order, q, t + 1, padding - 1);
        ASSERT_EQ(atLimit.size(), overLimit.size());
        ASSERT_EQ(charged(q, t), limit(atLimit.size()));

        auto read = PropertyListSerialization::propertyListWithData(atLimit);
        ASSERT_TRUE(read) << read.error;
        EXPECT_EQ(kValueBytes + heldBytes(*read.value), limit(atLimit.size()));
        auto over = PropertyListSerialization::propertyListWithData(overLimit);
        EXPECT_FALSE(over);
        EXPECT_NE(over.error.find("too large"), std::string::npos) << over.error;
    }
}

// Files that the platform's writers make of what a settings file holds read whole, while lists of
// references to one shared value far beyond the size of any such file are refused.
TEST(PropertyList, DenseFilesReadUpToTheBudget) {
    PropertyList::Array flags(5000, PropertyList(true)), counts, records;
    for (int i = 0; i < 5000; ++i) counts.push_back(PropertyList(i % 7));
    for (int i = 0; i < 1200; ++i)
        records.push_back(PropertyList::Dictionary{
            {"day", i}, {"carbs", i % 40}, {"fasted", i % 2 == 0}, {"water", 8}, {"note", "ok"}});
    const PropertyList settings(PropertyList::Dictionary{{"flags", flags}, {"counts", counts}, {"days", records}});
    for (auto format : {PropertyListFormat::binary, PropertyListFormat::xml}) {
        auto bytes = PropertyListSerialization::dataWithPropertyList(settings, format);
        ASSERT_TRUE(bytes);
        auto read = PropertyListSerialization::propertyListWithData(*bytes);
        ASSERT_TRUE(read) << read.error;
        EXPECT_EQ(*read.value, settings);
    }

    // [[t × a million], [t × a million], true]: two megabytes that would hold a hundred.
    const size_t n = 1000000;
    const std::string list = std::string("\xAF\x12") + char(n >> 24) + char(n >> 16 & 0xFF) + char(n >> 8 & 0xFF) +
                             char(n & 0xFF) + std::string(n, '\x03');
    auto read = PropertyListSerialization::propertyListWithData(binaryPlist({"\xA2\x01\x02", list, list, "\x09"}));
    EXPECT_FALSE(read);
    EXPECT_NE(read.error.find("too large"), std::string::npos) << read.error;
}

// A keyed archive refers to its objects by UIDs: a type of their own in the binary form, the
// dictionary {"CF$UID": n} in XML. Neither reads as a number.
TEST(PropertyList, ArchiveReferencesAreUIDs) {
    using namespace std::string_literals;
    using UID = PropertyList::UID;
    using Dict = PropertyList::Dictionary;
    // {"$objects": ["$null", {"$class": UID 2, "name": "Zoe"}, {"$classname": "Food"}], "$top": {"root": UID 1}}
    const std::string archive = binaryPlist({
        "\xD2\x01\x02\x03\x04"s, "\x58$objects"s, "\x54$top"s, "\xA3\x05\x06\x0D"s, "\xD1\x07\x08"s,
        "\x55$null"s, "\xD2\x09\x0A\x0B\x0C"s, "\x54root"s, "\x80\x01"s, "\x56$class"s, "\x54name"s,
        "\x80\x02"s, "\x53Zoe"s, "\xD1\x0E\x0F"s, "\x5A$classname"s, "\x54" "Food"s});
    const PropertyList archiveValue(Dict{
        {"$objects", PropertyList::Array{"$null", Dict{{"$class", UID{2}}, {"name", "Zoe"}}, Dict{{"$classname", "Food"}}}},
        {"$top", Dict{{"root", UID{1}}}}});
    struct Case { const char* name; std::string bytes; PropertyList expected; };
    const Case cases[] = {
        {"one byte", binaryPlist({"\x80\x05"s}), UID{5}},
        {"two bytes", binaryPlist({"\x81\x01\x00"s}), UID{256}},
        {"four bytes", binaryPlist({"\x83\x00\x01\x00\x00"s}), UID{65536}},
        {"eight bytes", binaryPlist({"\x87"s + std::string(8, '\xFF')}), UID{std::numeric_limits<uint64_t>::max()}},
        {"keyed archive", archive, archiveValue},
        {"XML", xmlDocument("<dict><key>CF$UID</key><integer>7</integer></dict>"), UID{7}},
        {"XML keyed archive",
         xmlDocument("<dict><key>$top</key><dict><key>root</key><dict><key>CF$UID</key><integer>1</integer></dict>"
                     "</dict><key>$objects</key><array><string>$null</string><dict><key>$class</key><dict>"
                     "<key>CF$UID</key><integer>2</integer></dict><key>name</key><string>Zoe</string></dict>"
                     "<dict><key>$classname</key><string>Food</string></dict></array></dict>"),
         archiveValue},
        {"XML negative: a dictionary", xmlDocument("<dict><key>CF$UID</key><integer>-1</integer></dict>"),
         Dict{{"CF$UID", -1}}},
        {"XML text: a dictionary", xmlDocument("<dict><key>CF$UID</key><string>1</string></dict>"),
         Dict{{"CF$UID", "1"}}},
        {"XML with another key: a dictionary",
         xmlDocument("<dict><key>CF$UID</key><integer>1</integer><key>x</key><true/></dict>"),
         Dict{{"CF$UID", 1}, {"x", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PropertyList read = readOrFail(c.bytes);
        EXPECT_EQ(read, c.expected);
        // Both written forms read back as the same value.
        for (auto format : {PropertyListFormat::xml, PropertyListFormat::binary}) {
            auto written = PropertyListSerialization::dataWithPropertyList(read, format);
            ASSERT_TRUE(written);
            EXPECT_EQ(readOrFail(*written), c.expected);
        }
    }
    const PropertyList uid(UID{1});
    EXPECT_TRUE(uid.isUID());
    EXPECT_FALSE(uid.isNumber());
    EXPECT_FALSE(uid.isInteger());
    EXPECT_FALSE(uid.numberValue().has_value());
    EXPECT_EQ(uid.integerValue(), std::nullopt);
    EXPECT_EQ(uid.unsignedIntegerValue(), std::nullopt);
    EXPECT_NE(uid, PropertyList(1));
    EXPECT_EQ(PropertyList(1).asUID(), std::nullopt);
    // The binary form as the platform writes it: the marker 0x8 with the byte count less one.
    EXPECT_NE(PropertyListSerialization::dataWithPropertyList(PropertyList(UID{0x1234}), PropertyListFormat::binary)
                  ->find("\x81\x12\x34"),
              std::string::npos);
    // Nine to sixteen bytes are no UID.
    EXPECT_FALSE(PropertyListSerialization::propertyListWithData(binaryPlist({"\x88"s + std::string(9, '\x01')})));
}

TEST(PropertyList, BinaryWriterStoresEqualValuesOnce) {
    const std::string text(100, 'w');
    PropertyList::Array items;
    for (int i = 0; i < 50; ++i) {
        items.push_back(PropertyList(PropertyList::Dictionary{{"name", text}, {"count", 1000000}, {"on", true}}));
    }
    auto bytes = PropertyListSerialization::dataWithPropertyList(PropertyList(items), PropertyListFormat::binary);
    ASSERT_TRUE(bytes);
    EXPECT_LT(bytes->size(), 2 * text.size() + 50 * 20);
    EXPECT_EQ(readOrFail(*bytes), PropertyList(items));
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
        const PropertyList value(PropertyList::Dictionary{{c.written, c.written}});
        // Binary holds every character.
        auto binary = PropertyListSerialization::dataWithPropertyList(value, PropertyListFormat::binary);
        ASSERT_TRUE(binary);
        EXPECT_EQ(readOrFail(*binary), PropertyList(PropertyList::Dictionary{{c.read, c.read}}));
        // XML cannot hold NUL, C0 controls or U+FFFF: they read back as U+FFFD, everything else as written.
        auto xml = PropertyListSerialization::dataWithPropertyList(value, PropertyListFormat::xml);
        ASSERT_TRUE(xml);
        std::string expected;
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

namespace {

// A keyed archive's shape: objects that refer to each other by UIDs.
PropertyList keyedArchive() {
    using UID = PropertyList::UID;
    using Dict = PropertyList::Dictionary;
    PropertyList::Array objects{"$null"};
    for (uint64_t i = 1; i < 40; ++i)
        objects.push_back(Dict{{"$class", UID{40}}, {"next", UID{i + 1 < 40 ? i + 1 : 0}}, {"n", static_cast<int64_t>(i)}});
    objects.push_back(Dict{{"$classname", "Item"}, {"$classes", PropertyList::Array{"Item", "NSObject"}}});
    return Dict{{"$archiver", "NSKeyedArchiver"}, {"$version", 100000}, {"$objects", objects},
                {"$top", Dict{{"root", UID{1}}}}};
}

bool everyStringIsValidUTF8(const PropertyList& v) {
    if (!isValidUTF8(v.asString())) return false;
    for (const auto& item : v.asArray())
        if (!everyStringIsValidUTF8(item)) return false;
    for (const auto& [key, item] : v.asDictionary())
        if (!isValidUTF8(key) || !everyStringIsValidUTF8(item)) return false;
    return true;
}

}  // namespace

// Thousands of damaged variants of good files in both forms: each is refused with a reason or
// read into a value in proportion to its size, with valid text, that our writers write and read
// back to the same bytes.
TEST(PropertyList, DamagedVariantsOfGoodFilesAreReadSafely) {
    const std::string xml = *PropertyListSerialization::dataWithPropertyList(sample(), PropertyListFormat::xml);
    std::string utf16Declared = xml;
    utf16Declared.replace(utf16Declared.find("UTF-8"), 5, "UTF-16");
    const std::string seeds[] = {
        xml,
        *PropertyListSerialization::dataWithPropertyList(sample(), PropertyListFormat::binary),
        testsupport::utf16Bytes(utf16Declared, false),
        xmlDocument("<dict><key>a &amp; b</key><array><data>AAEC\n/w==</data><date>4001-01-01T00:00:00Z</date>"
                    "<integer>18446744073709551615</integer><string><![CDATA[x<y]]>&#x1F600;</string></array></dict>"),
        *PropertyListSerialization::dataWithPropertyList(keyedArchive(), PropertyListFormat::binary),
        *PropertyListSerialization::dataWithPropertyList(keyedArchive(), PropertyListFormat::xml),
    };
    size_t read = 0;
    for (uint32_t k = 0; k < std::size(seeds); ++k) {
        const auto variants = testsupport::mutations(seeds[k], k + 1, 1500);
        for (size_t i = 0; i < variants.size(); ++i) {
            const std::string& bytes = variants[i];
            SCOPED_TRACE("seed " + std::to_string(k) + ", variant " + std::to_string(i));
            auto result = PropertyListSerialization::propertyListWithData(bytes);
            if (!result) {
                EXPECT_FALSE(result.error.empty());
                continue;
            }
            ++read;
            EXPECT_LE(kValueBytes + heldBytes(*result.value), 16 * bytes.size() + (size_t{1} << 20));
            EXPECT_TRUE(everyStringIsValidUTF8(*result.value));

            auto binary = PropertyListSerialization::dataWithPropertyList(*result.value, PropertyListFormat::binary);
            ASSERT_TRUE(binary);
            auto again = PropertyListSerialization::propertyListWithData(*binary);
            if (again) {
                EXPECT_EQ(PropertyListSerialization::dataWithPropertyList(*again.value, PropertyListFormat::binary), binary);
            } else {
                // Only the budget may differ: the written form stores equal strings once.
                EXPECT_NE(again.error.find("too large"), std::string::npos) << again.error;
            }
            if (auto text = PropertyListSerialization::dataWithPropertyList(*result.value, PropertyListFormat::xml)) {
                auto back = PropertyListSerialization::propertyListWithData(*text);
                ASSERT_TRUE(back) << back.error;
                EXPECT_EQ(PropertyListSerialization::dataWithPropertyList(*back.value, PropertyListFormat::xml), text);
            }
            if (HasFailure()) return;
        }
    }
    // The loop is worth its time only if many variants still read.
    EXPECT_GT(read, 150u);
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
