#include "platform/foundation/PropertyList.h"
#include "tests/platform/foundation/PropertyListSamples.h"
#include "tests/support/BinaryPlist.h"

#include <gtest/gtest.h>

using namespace foundation;
using namespace plist_samples;
using testsupport::binaryPlist;
using testsupport::marker;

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
    objects.push_back(std::string("\x5F\x10\x96").append(150, 'x'));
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
                            std::string("\x09").append(padding, 'p')});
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
