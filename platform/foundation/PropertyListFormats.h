// What the property-list files of foundation share: the limits every reader and writer keeps, and
// the four forms' entry points that PropertyListSerialization chooses between. Not for other
// folders: they read and write through PropertyListSerialization.
#pragma once

#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {
class FileBlocks;
}

namespace foundation::propertylist {

// Nesting deeper than this is refused by the readers and the writers alike.
constexpr int kMaxDepth = 512;
constexpr int64_t kUnixToReference = 978307200;  // seconds from 1970 to 2001

// What one read may hold in memory: forty-eight bytes per byte of its input plus 1 MiB, and never
// more than 16 MiB. A value is charged where it is held: its place in a list (when the list is
// reserved, before any of it is built, or for each room an XML list grows into), a dictionary
// member's node (key, value and the tree's links), or the read's result; text and data are charged
// for the blocks they are copied into (text short enough to stay within its string costs none).
// A value can cost far more than the bytes that describe it: in the binary form, where equal values
// are stored once, a one-byte reference to a shared `true` builds a value of sizeof(PropertyList),
// some fifty bytes, and seventy bytes of lists that refer to each other describe a tree of 2^60
// values. Such a read is refused at the charge that passes the limit, before it reserves more.
// Forty-eight is what ordinary files take: a record whose keys and values are shared is a
// dictionary of two references per member, four bytes with two-byte references, and each member
// costs its node, some 140 bytes; the densest XML (`<true/>`, seven bytes, and the room it may leave
// in a list that grows by doubling: 112 bytes) takes less. The spare MiB is for small files that
// share more. The 16 MiB keeps every read well within what a widget may use (30 MB, with the file's
// bytes beside it) and still holds tens of thousands of records of a few keys; two lists of a
// million one-byte references to one value (two megabytes that would build a hundred) are refused
// before either list is reserved. No count of values is kept apart: every value is charged at least
// its size, so the number of values a read builds, and the time it takes, are bounded by the same
// limit.
class Budget {
public:
    static constexpr uint64_t kBytesPerInputByte = 48;
    static constexpr uint64_t kSpareBytes = uint64_t{1} << 20;
    static constexpr uint64_t kMaxBytes = uint64_t{16} << 20;
    // What the allocator adds to each block it hands out: about its header and rounding.
    static constexpr uint64_t kBlockBytes = 2 * sizeof(void*);
    // A value held in a list or as the result; what it holds outside itself is charged apart.
    static constexpr uint64_t kValueBytes = sizeof(PropertyList);
    // A dictionary member: a block of its own holding the key and the value, and the tree's links
    // (left, right, parent and colour, a word each as aligned).
    static constexpr uint64_t kMemberBytes =
        sizeof(PropertyList::Dictionary::value_type) + 4 * sizeof(void*) + kBlockBytes;
    // The longest text a string keeps within itself, without a block.
    static constexpr uint64_t kShortText = std::string().capacity();

    static constexpr uint64_t limit(uint64_t inputBytes) {
        return inputBytes >= (kMaxBytes - kSpareBytes) / kBytesPerInputByte
                   ? kMaxBytes
                   : std::min(kBytesPerInputByte * inputBytes + kSpareBytes, kMaxBytes);
    }

    explicit Budget(size_t inputBytes) : max_(limit(inputBytes)) {}
    // Room for `n` values in a list, before the list reserves it.
    bool values(uint64_t n) { return charge(n, kValueBytes); }
    // `n` members of a dictionary.
    bool members(uint64_t n) { return charge(n, kMemberBytes); }
    // `n` bytes of data copied into a block.
    bool bytes(uint64_t n) { return n == 0 || (charge(n, 1) && charge(1, kBlockBytes)); }
    // A string of `n` bytes: a block only when it is too long to be kept within the string.
    bool text(uint64_t n) { return n <= kShortText || bytes(n); }

private:
    bool charge(uint64_t n, uint64_t each) {
        if (n > (max_ - used_) / each) return false;
        used_ += n * each;
        return true;
    }
    uint64_t max_;
    uint64_t used_ = 0;
};

// Whether the bytes begin as an XML document does (after a byte order mark and white space).
bool looksLikeXML(std::string_view data);
// The value of an XML document in UTF-8, UTF-16, UTF-32 or an 8-bit encoding its declaration names;
// nothing and the reason in `error` when it is no property list.
std::optional<PropertyList> readXMLPropertyList(std::string_view data, std::string& error);
// The value of a binary property list ("bplist00..."); nothing and the reason otherwise.
std::optional<PropertyList> readBinaryPropertyList(std::string_view data, std::string& error);
// The members of a binary property list's top dictionary, read one at a time, for a reader that
// wants a few keys of a large file (a defaults suite) without building the rest. It opens only
// where a whole read could begin: the top object a dictionary whose keys are all strings. Each
// member reads as a whole read gives it (the last of equal keys), under a budget of its own. It
// refers to the bytes it was opened on, which must outlive it: bytes in memory, or those of a file
// whose blocks are read as a lookup needs them (`blocks`, whose view is `data`).
class BinaryTopDictionary {
public:
    static std::optional<BinaryTopDictionary> open(std::string_view data, std::string& error,
                                                   FileBlocks* blocks = nullptr);
    // The member's value; nothing when there is no such key or its value cannot be read.
    std::optional<PropertyList> objectForKey(std::string_view key) const;

    // A key's length class: its length up to 253 bytes, 254 for any longer one, and 255 for a key
    // that must be read to be compared (stored as UTF-16, or holding bytes that are not ASCII).
    // A lookup passes over the keys whose class cannot match without reading them.
    static constexpr uint8_t kReadToCompare = 255;
    static uint8_t lengthClass(uint64_t n) { return static_cast<uint8_t>(std::min<uint64_t>(n, 254)); }

private:
    BinaryTopDictionary(std::string_view data, std::shared_ptr<const std::vector<uint8_t>> lengths, FileBlocks* blocks)
        : data_(data), lengths_(std::move(lengths)), blocks_(blocks) {}
    std::string_view data_;
    std::shared_ptr<const std::vector<uint8_t>> lengths_;  // each member's key length class
    FileBlocks* blocks_;
};

// The whole XML document, or nothing and the reason (a null value, a date out of range).
std::optional<std::string> writeXMLPropertyList(const PropertyList& value, std::string& error);
std::optional<std::string> writeBinaryPropertyList(const PropertyList& value, std::string& error);

}  // namespace foundation::propertylist
