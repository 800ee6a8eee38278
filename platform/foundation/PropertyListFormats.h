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

// What one read may build, in proportion to the bytes it was given. In a file that the platform's
// writers produce every value stands for at least one byte of the input of its own: its element in
// XML, its reference (one to eight bytes) in the binary form, where equal strings, numbers, dates and
// data are stored once and referred to, but an array or a dictionary never is. So a read builds at
// most one value (a dictionary's key counts as one) per input byte, plus a few for the smallest
// files, and copies shared text up to sixteen times the input. What a read holds is therefore a
// fixed multiple of its input (the size of one value in memory per byte, plus the text), and a
// binary file whose containers refer to each other over and over (seventy bytes can describe a tree
// of 2^60 nodes) is refused as soon as it passes that, before it costs time or memory.
class Budget {
public:
    static constexpr uint64_t kSpareValues = 256;
    static constexpr uint64_t kTextPerInputByte = 16;
    static constexpr uint64_t kSpareTextBytes = 65536;

    explicit Budget(size_t inputBytes)
        : maxNodes_(static_cast<uint64_t>(inputBytes) + kSpareValues),
          maxBytes_(kTextPerInputByte * static_cast<uint64_t>(inputBytes) + kSpareTextBytes) {}
    bool node() { return ++nodes_ <= maxNodes_; }
    bool bytes(uint64_t n) {
        bytes_ += n;
        return bytes_ <= maxBytes_;
    }
    // How many of `n` values may still be built: what a list reserves before it reads them.
    uint64_t nodesLeft(uint64_t n) const { return std::min(n, maxNodes_ - std::min(nodes_, maxNodes_)); }

private:
    uint64_t maxNodes_, maxBytes_;
    uint64_t nodes_ = 0, bytes_ = 0;
};

// Whether the bytes begin as an XML document does (after a byte order mark and white space).
bool looksLikeXML(std::string_view data);
// The value of an XML document in UTF-8, UTF-16 or an 8-bit encoding its declaration names;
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
