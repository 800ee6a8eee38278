#include "platform/foundation/PropertyList.h"
#include "platform/foundation/TextEncoding.h"
#include "tests/platform/foundation/PropertyListSamples.h"
#include "tests/support/Mutations.h"
#include "tests/support/UTF16.h"

#include <gtest/gtest.h>

using namespace foundation;
using namespace plist_samples;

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

namespace {

// A keyed archive's shape: objects that refer to each other by UIDs.
PropertyList keyedArchive() {
    using UID = PropertyList::UID;
    using Dict = PropertyList::Dictionary;
    PropertyList::Array objects{"$null"};
    for (uint64_t i = 1; i < 40; ++i) {
        // Each member made in place: g++ 12 at -O2 takes the copies of an initializer list for
        // reads of uninitialised alternatives.
        Dict item;
        item.emplace("$class", UID{40});
        item.emplace("next", UID{i + 1 < 40 ? i + 1 : 0});
        item.emplace("n", static_cast<int64_t>(i));
        objects.emplace_back(std::move(item));
    }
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
            EXPECT_LE(kValueBytes + heldBytes(*result.value), readLimit(bytes.size()));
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
