// What the property-list files of foundation share: the limits every reader and writer keeps, and
// the four forms' entry points that PropertyListSerialization chooses between. Not for other
// folders: they read and write through PropertyListSerialization.
#pragma once

#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
// The whole XML document, or nothing and the reason (a null value, a date out of range).
std::optional<std::string> writeXMLPropertyList(const PropertyList& value, std::string& error);
std::optional<std::string> writeBinaryPropertyList(const PropertyList& value, std::string& error);

}  // namespace foundation::propertylist
