/*
 * Checks the values a property list holds. Each XML value must read the same as the binary form
 * the writer makes of it, and large unsigned integers keep a kind of their own. Binary integers of
 * every width and UIDs must read as written, and integers and dates must survive both writers.
 * Cases compare readOrFail results with PropertyList values built in code, and many write the
 * value back with dataWithPropertyList and read it again. The date constants are counted in whole
 * days from the 2001 reference, apart from the date code.
 */
#include "platform/foundation/PropertyList.h"
#include "tests/platform/foundation/PropertyListSamples.h"
#include "tests/support/BinaryPlist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace foundation;
using namespace plist_samples;
using testsupport::binaryPlist;

namespace {

// Seconds from 2001-01-01T00:00:00Z, worked out apart from the code under test.
constexpr double k1800 = -6342969600.0;      // 1800-01-01T00:00:00Z
// k1800 is 201 years back with 49 leap days (1900 has none): 73414 days × 86400 = 6342969600. This
// one is 99 years with 24 leap days: 36159 × 86400 = 3124137600, plus 43200 for noon.
constexpr double k2100Noon = 3124180800.0;   // 2100-01-01T12:00:00Z
// 2000 Gregorian years are five 400-year cycles of 146097 days, 730485 days × 86400 = 63113904000.
// kYearOne is the same span counted backwards.
constexpr double kDistantFuture = 63113904000.0;  // 4001-01-01T00:00:00Z
constexpr double kYearOne = -63113904000.0;  // 0001-01-01T00:00:00Z, proleptic Gregorian

}  // namespace

// Each XML value reads as the same value does from the binary form that our writer makes of it.
TEST(PropertyList, XMLReadsWhatTheBinaryFormReads) {
    const uint64_t u64max = std::numeric_limits<uint64_t>::max();
    // The 1969 case is one second before the Unix epoch, which lies 978307200 seconds before the
    // reference, hence -978307201. It also shows that spaces around a date are allowed.
    struct Case { const char* xml; PropertyList expected; };
    // The integers sit at the signed and unsigned limits; 9223372036854775808 is 2^63, one past
    // the signed maximum. Leading '+', hex and surrounding whitespace are accepted. Text uses the
    // predefined and numeric entities, CDATA and spacing that is kept. Base64 may contain
    // whitespace and line breaks. A duplicate key keeps its later value, and comments and
    // processing instructions are skipped.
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
        // The expected value also goes through the binary writer and reader, so both forms are
        // held to the same value.
        auto binary = PropertyListSerialization::dataWithPropertyList(c.expected, PropertyListFormat::binary);
        ASSERT_TRUE(binary);
        const PropertyList fromBinary = readOrFail(*binary);
        EXPECT_EQ(fromXML, c.expected);
        EXPECT_EQ(fromBinary, c.expected);
        // Dates are also compared by their exact second count, which checks the 0.000001 and
        // fractional cases on the number itself.
        if (fromXML.isDate() && c.expected.isDate()) {
            EXPECT_EQ(fromXML.asDate()->timeIntervalSinceReferenceDate(),
                      c.expected.asDate()->timeIntervalSinceReferenceDate());
        }
    }
    // A bare value with no <plist> around it reads too.
    EXPECT_EQ(readOrFail("<integer>5</integer>"), PropertyList(5));
}

TEST(PropertyList, IntegersBeyondTheSignedRangeStayUnsigned) {
    // 2^64 - 1 does not fit int64, so it must stay an unsigned integer.
    const PropertyList big = readOrFail(xmlDocument("<integer>18446744073709551615</integer>"));
    EXPECT_TRUE(big.isInteger());
    EXPECT_TRUE(big.isNumber());
    EXPECT_TRUE(big.isUnsignedBeyondSignedRange());
    EXPECT_EQ(big.unsignedIntegerValue(), std::numeric_limits<uint64_t>::max());
    // A reader that wants a signed integer sees the wrong kind, not -1 or a clamped value.
    EXPECT_EQ(big.integerValue(), std::nullopt);
    // The double literal rounds to 2^64, so the real view exists where the signed view does not.
    EXPECT_EQ(big.asReal(), 18446744073709551615.0);
    EXPECT_TRUE(big.asBool());

    struct Case { PropertyList value; std::optional<int64_t> integer; std::optional<uint64_t> unsignedInteger; };
    // Signed views come from integers, from booleans (true is 1) and from finite in-range reals
    // cut toward zero: 3.7 gives 3 and -3.7 gives -3. 1e19 and -1e19 lie beyond int64's ±9.22e18,
    // and NaN has no integer, so they give nullopt. Strings give neither view. The unsigned view
    // appears only for the non-negative integer 5. -1, true and every real give none, even 1e19,
    // which would fit in uint64.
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
    // A value that fits int64 is never flagged, whichever type built it.
    EXPECT_FALSE(PropertyList(uint64_t{5}).isUnsignedBeyondSignedRange());
}

TEST(PropertyList, BinaryIntegersOfEverySize) {
    using namespace std::string_literals;
    struct Case { std::string object; std::optional<PropertyList> expected; };
    // The marker's low nibble gives the width as a power of two, from 1 to 16 bytes. The 1-, 2-
    // and 4-byte cases read as unsigned, so 0xFFFFFFFF is 4294967295, while eight bytes of 0xFF
    // read as -1. Sixteen bytes form a 128-bit two's-complement value. A zero high half over an
    // all-0xFF low half is the unsigned maximum, and an all-0xFF high half over ...FE is -2.
    // Anything outside -2^63 to 2^64 - 1 is refused.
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
        // A case with no expected value must fail and give a reason.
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
    // Values lie on both sides of every width change: 255/256, 65535/65536 and 2^32 - 1/2^32, then
    // 2^63, the unsigned maximum and the signed extremes.
    for (uint64_t u : {uint64_t{0}, uint64_t{255}, uint64_t{256}, uint64_t{65535}, uint64_t{65536},
                       uint64_t{4294967295}, uint64_t{4294967296}, uint64_t{1} << 63, ~uint64_t{0}})
        values.push_back(PropertyList(u));
    for (int64_t i : {int64_t{-1}, int64_t{-256}, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()})
        values.push_back(PropertyList(i));
    // -kDistantFuture * 2 is 4000 years before the reference, earlier than year one. Every date
    // here is a whole second, so XML keeps each one exactly.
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
    // k1800 + 0.75 is -6342969599.25. It reads back as k1800, -6342969600, which is the earlier
    // whole second, not the one nearer zero.
    EXPECT_EQ(readOrFail(*xml), PropertyList(NSDate(k1800)));
    auto binary = PropertyListSerialization::dataWithPropertyList(fraction, PropertyListFormat::binary);
    ASSERT_TRUE(binary);
    EXPECT_EQ(readOrFail(*binary), fraction);
    // A date XML cannot write is an error, not a file that will not read back.
    std::string error;
    // NaN has no XML date text, so writing fails and fills the error string that was passed in.
    EXPECT_FALSE(PropertyListSerialization::dataWithPropertyList(PropertyList(NSDate(std::nan(""))),
                                                                PropertyListFormat::xml, &error));
    EXPECT_FALSE(error.empty());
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
    // The same archive built in code. Both the binary bytes above and the XML case below must read
    // as this value.
    const PropertyList archiveValue(Dict{
        {"$objects", PropertyList::Array{"$null", Dict{{"$class", UID{2}}, {"name", "Zoe"}}, Dict{{"$classname", "Food"}}}},
        {"$top", Dict{{"root", UID{1}}}}});
    struct Case { const char* name; std::string bytes; PropertyList expected; };
    // UIDs of one, two, four and eight bytes read as big-endian values. In XML, only a dictionary
    // whose single key CF$UID holds a non-negative integer becomes a UID. A negative number, a
    // string or a second key leaves an ordinary dictionary.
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
            // Writing back through both forms checks that a UID survives XML as its CF$UID
            // dictionary and that a look-alike dictionary never turns into a UID.
            auto written = PropertyListSerialization::dataWithPropertyList(read, format);
            ASSERT_TRUE(written);
            EXPECT_EQ(readOrFail(*written), c.expected);
        }
    }
    // A UID has no numeric view and differs from the integer of the same value, and an integer has
    // no UID view.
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
