#include "platform/foundation/PropertyList.h"
#include "tests/platform/foundation/PropertyListSamples.h"
#include "tests/support/BinaryPlist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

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

// A read holds at most forty-eight bytes of memory per byte of its input plus 1 MiB, and never more
// than 16 MiB: each value is charged for its place in a list or in a dictionary member's node, and
// text and data for their blocks. Each pair of files below has the same size: the first reaches the
// limit exactly and reads, the second passes it by one byte and is refused, by the charge named.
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
    // The one-letter keys stay within their strings; the string is longer than that.
    auto charged = [](size_t q, size_t t) {
        return (1 + 4 + q) * kValueBytes + 3 * kMemberBytes + (10 + kBlockBytes) + (t + kBlockBytes);
    };
    // The list, the string (of more than kShortText and fewer than 255 bytes, so that its marker
    // keeps its size) and the padding whose charges meet the limit exactly. Each reference, each
    // byte of the string and each byte of padding adds one byte to the file.
    struct Fit { size_t q = 0, t = 0, padding = 0; };
    const size_t t0 = kShortText + 1;
    auto unpaddedSize = [&](size_t q, size_t t) { return file("\x01\x02\x03\x04", q, t, 0).size(); };
    // Lists of one-byte references to one value cost more than forty-eight bytes a byte: from
    // `q0` on, a list that needs the spare MiB meets the limit while it grows with the file.
    auto proportional = [&](size_t q0) {
        const size_t size0 = unpaddedSize(q0, t0);
        for (size_t list = q0; list < q0 + 2000; ++list) {
            for (size_t len = t0; len < 254; ++len) {
                const size_t unpadded = size0 + (list - q0) + (len - t0);
                if (charged(list, len) < readLimit(unpadded) + 48) continue;
                const size_t over = charged(list, len) - readLimit(unpadded);
                if (over % 48 == 0 && charged(list, len) < kMaxReadBytes) return Fit{list, len, over / 48};
            }
        }
        return Fit{};
    };
    // A list that costs 16 MiB meets the ceiling, in a file padded past the size where the
    // ceiling holds.
    auto ceiling = [&](size_t minSize) {
        for (size_t len = t0; len < 254; ++len) {
            const size_t fixed = charged(0, len);
            if ((kMaxReadBytes - fixed) % kValueBytes != 0) continue;
            const size_t list = (kMaxReadBytes - fixed) / kValueBytes;
            const size_t unpadded = unpaddedSize(list, len);
            return Fit{list, len, std::max<size_t>(1, minSize - std::min(minSize, unpadded))};
        }
        return Fit{};
    };
    struct Regime { const char* name; Fit at; };
    const Regime regimes[] = {
        {"forty-eight bytes a byte and the spare MiB", proportional(130000)},
        {"the ceiling", ceiling(400000)},
    };
    struct Case { const char* name; std::string order; };
    const Case cases[] = {
        {"the string crosses", "\x01\x02\x03\x04"},
        {"the list's room crosses", "\x04\x01\x03\x02"},
        {"the dictionary's keys cross", "\x04\x02\x03\x01"},
    };
    for (const Regime& r : regimes) {
        SCOPED_TRACE(r.name);
        const auto [q, t, padding] = r.at;
        ASSERT_NE(t, 0u);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string atLimit = file(c.order, q, t, padding), overLimit = file(c.order, q, t + 1, padding - 1);
            ASSERT_EQ(atLimit.size(), overLimit.size());
            ASSERT_EQ(charged(q, t), readLimit(atLimit.size()));

            auto read = PropertyListSerialization::propertyListWithData(atLimit);
            ASSERT_TRUE(read) << read.error;
            EXPECT_EQ(kValueBytes + heldBytes(*read.value), readLimit(atLimit.size()));
            auto over = PropertyListSerialization::propertyListWithData(overLimit);
            EXPECT_FALSE(over);
            EXPECT_NE(over.error.find("too large"), std::string::npos) << over.error;
        }
    }
    // Past the ceiling, a larger file holds no more.
    const auto [q, t, padding] = regimes[1].at;
    auto larger = PropertyListSerialization::propertyListWithData(file("\x01\x02\x03\x04", q, t + 1, padding + 200000));
    EXPECT_FALSE(larger);
    EXPECT_NE(larger.error.find("too large"), std::string::npos) << larger.error;
}

namespace {

// A binary property list as the platform's writer makes one of records: each distinct key and
// value stored once, two-byte references, offsets of the fewest bytes (three past 64 KiB).
class SharingWriter {
public:
    std::string write(const PropertyList& top) {
        objects_.clear();
        scalars_.clear();
        add(top);
        return binaryPlist(objects_, 2);
    }
    size_t objectCount() const { return objects_.size(); }

private:
    static std::string be(uint64_t v, size_t n) {
        std::string out;
        for (size_t i = n; i-- > 0;) out += static_cast<char>(v >> (8 * i));
        return out;
    }
    size_t add(const PropertyList& v) {
        if (v.isArray() || v.isDictionary()) {
            const size_t at = objects_.size();
            objects_.emplace_back();
            std::string refs;
            if (v.isArray()) {
                for (const auto& item : v.asArray()) refs += be(add(item), 2);
                objects_[at] = marker(0xA, v.asArray().size()) + refs;
            } else {
                std::string values;
                for (const auto& [key, item] : v.asDictionary()) {
                    refs += be(add(PropertyList(key)), 2);
                    values += be(add(item), 2);
                }
                objects_[at] = marker(0xD, v.asDictionary().size()) + refs + values;
            }
            return at;
        }
        std::string bytes;
        if (v.isBoolean()) {
            bytes = v.asBool() ? "\x09" : "\x08";
        } else if (v.isInteger()) {
            const auto n = static_cast<uint64_t>(v.asInteger());
            bytes = n <= 0xFF ? "\x10" + be(n, 1) : n <= 0xFFFF ? "\x11" + be(n, 2) : "\x12" + be(n, 4);
        } else if (v.isDate()) {
            const double seconds = v.asDate()->timeIntervalSinceReferenceDate();
            uint64_t bits;
            std::memcpy(&bits, &seconds, 8);
            bytes = "\x33" + be(bits, 8);
        } else {
            bytes = marker(0x5, v.asString().size()) + v.asString();
        }
        auto [it, added] = scalars_.emplace(bytes, objects_.size());
        if (added) objects_.push_back(bytes);
        return it->second;
    }
    std::vector<std::string> objects_;
    std::map<std::string, size_t> scalars_;
};

PropertyList records(size_t count, const std::function<PropertyList::Dictionary(size_t)>& record) {
    PropertyList::Array list;
    for (size_t i = 0; i < count; ++i) list.push_back(PropertyList(record(i)));
    return PropertyList(std::move(list));
}

const char* const kNotes[] = {"ok", "tired", "great day", "cheat meal"};

}  // namespace

// Files that the platform's writers make of what a settings file or a log holds read whole, in
// both forms: tens of thousands of records of a few keys, whose keys and small values are shared.
TEST(PropertyList, OrdinaryFilesReadWithinTheBudget) {
    const double day = 86400;
    struct Case {
        const char* name;
        PropertyList value;
    };
    const Case cases[] = {
        {"5,300 days: 10,600 objects", records(5300, [](size_t i) {
             return PropertyList::Dictionary{{"day", static_cast<int64_t>(i)}, {"carbs", static_cast<int64_t>(i % 40)},
                                             {"fasted", i % 2 == 0},           {"water", static_cast<int64_t>(i % 9)},
                                             {"note", kNotes[i % 4]},          {"goal", 1800}};
         })},
        {"7,000 fasts of six keys", records(7000, [day](size_t i) {
             const double start = 8e8 + static_cast<double>(i) * day;
             return PropertyList::Dictionary{{"startDate", NSDate(start)},
                                             {"endDate", NSDate(start + 16 * 3600)},
                                             {"carbsGrams", static_cast<int64_t>(i % 40)},
                                             {"completed", i % 3 != 0},
                                             {"waterGlasses", static_cast<int64_t>(i % 9)},
                                             {"note", kNotes[i % 4]}};
         })},
        {"20,000 days of four keys", records(20000, [](size_t i) {
             return PropertyList::Dictionary{{"day", static_cast<int64_t>(i)}, {"carbs", static_cast<int64_t>(i % 40)},
                                             {"fasted", i % 2 == 0}, {"water", static_cast<int64_t>(i % 9)}};
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharingWriter writer;
        const std::string binary = writer.write(c.value);
        ASSERT_GT(writer.objectCount(), 10000u);
        ASSERT_EQ(binary[binary.size() - 32 + 6], 3) << "offsets of three bytes";
        auto xml = PropertyListSerialization::dataWithPropertyList(c.value, PropertyListFormat::xml);
        ASSERT_TRUE(xml);
        for (const std::string* bytes : {&binary, static_cast<const std::string*>(&*xml)}) {
            auto read = PropertyListSerialization::propertyListWithData(*bytes);
            ASSERT_TRUE(read) << read.error << " (" << bytes->size() << " bytes)";
            EXPECT_EQ(*read.value, c.value);
        }
    }
}

// Lists of references to one shared value far beyond the size of any such file are refused, well
// within what a widget may use.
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
    const std::string list = marker(0xA, n) + std::string(n, '\x03');
    const std::string lists = binaryPlist({"\xA2\x01\x02", list, list, "\x09"});
    ASSERT_LE(readLimit(lists.size()), size_t{16} << 20);
    auto read = PropertyListSerialization::propertyListWithData(lists);
    EXPECT_FALSE(read);
    EXPECT_NE(read.error.find("too large"), std::string::npos) << read.error;
}
