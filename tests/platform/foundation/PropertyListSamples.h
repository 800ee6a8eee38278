// What the property list tests share: a value of every kind, an XML document around a body, a
// read that must succeed, and what a read is charged in memory for a value.
#pragma once

#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

namespace plist_samples {

using foundation::NSDate;
using foundation::PropertyList;
using foundation::PropertyListSerialization;

inline PropertyList sample() {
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

inline std::string xmlDocument(const std::string& body, const std::string& declaration = "UTF-8") {
    return "<?xml version=\"1.0\" encoding=\"" + declaration +
           "\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">" + body + "</plist>\n";
}

inline PropertyList readOrFail(std::string_view bytes) {
    auto read = PropertyListSerialization::propertyListWithData(bytes);
    EXPECT_TRUE(read) << read.error;
    return read ? *read.value : PropertyList();
}

// What a read is charged in memory for a value: each value's place in a list (the result's place
// apart), each dictionary member's node with the key and the links of the tree, and a block for each
// data and each text too long to be kept within its string.
constexpr size_t kValueBytes = sizeof(PropertyList);
constexpr size_t kBlockBytes = 2 * sizeof(void*);
constexpr size_t kMemberBytes = sizeof(std::pair<const std::string, PropertyList>) + 4 * sizeof(void*) + kBlockBytes;
constexpr size_t kShortText = std::string().capacity();

// What a read of that many bytes may be charged: forty-eight bytes per byte plus 1 MiB, at most 16 MiB.
constexpr size_t kMaxReadBytes = size_t{16} << 20;
constexpr size_t readLimit(size_t inputBytes) {
    return std::min(48 * inputBytes + (size_t{1} << 20), kMaxReadBytes);
}

inline size_t heldBytes(const PropertyList& v) {
    auto block = [](size_t n) { return n == 0 ? 0 : n + kBlockBytes; };
    auto text = [&](size_t n) { return n <= kShortText ? 0 : block(n); };
    size_t bytes = text(v.asString().size()) + block(v.asData().size()) + v.asArray().size() * kValueBytes;
    for (const auto& item : v.asArray()) bytes += heldBytes(item);
    for (const auto& [key, item] : v.asDictionary()) bytes += kMemberBytes + text(key.size()) + heldBytes(item);
    return bytes;
}

}  // namespace plist_samples
