// The binary form of property lists ("bplist00"), read with every offset and length checked.
#include "platform/foundation/PropertyListFormats.h"

#include "platform/foundation/FileContents.h"
#include "platform/foundation/TextEncoding.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace foundation::propertylist {

namespace {

// The binary form. Every offset and length is checked against the data before use, and the
// budget bounds what shared references can make of a few bytes.
class BinaryReader {
public:
    // `blocks`, when given, holds `data` and loads each part of it before it is looked at.
    BinaryReader(std::string_view data, std::string& error, FileBlocks* blocks = nullptr)
        : d_(data), error_(error), blocks_(blocks), budget_(data.size()) {}

    bool read(PropertyList& out) { return trailer() && result() && object(top_, out, 0); }

    // Whether the top object is a dictionary; its members' count and where their references start.
    bool topDictionary(uint64_t& members, size_t& refsAt) {
        if (!trailer() || !offsetOf(top_, refsAt)) return false;
        const uint8_t marker = byte(refsAt++);
        if ((marker >> 4) != 0xD) return fail("the top object is not a dictionary");
        if (!length(refsAt, marker & 0x0F, members) || members > tableOffset_ || !within(refsAt, members * 2 * refSize_))
            return fail("truncated dictionary");
        return true;
    }

    // Whether every key of the top dictionary is a string, as `read` requires; each key's length
    // class into `lengths` (see BinaryTopDictionary).
    bool topKeyLengths(std::vector<uint8_t>& lengths) {
        uint64_t members;
        size_t refsAt;
        if (!topDictionary(members, refsAt)) return false;
        lengths.resize(static_cast<size_t>(members));
        for (uint64_t i = 0; i < members; ++i) {
            size_t at;
            if (!offsetOf(ref(refsAt, i), at)) return false;
            const uint8_t marker = byte(at++);
            if ((marker >> 4) != 0x5 && (marker >> 4) != 0x6) return fail("dictionary key is not a string");
            uint64_t n;
            if (!length(at, marker & 0x0F, n)) return false;
            const bool plain = (marker >> 4) == 0x5 && within(at, n) &&
                               [](std::string_view raw) {
                                   return std::all_of(raw.begin(), raw.end(),
                                                      [](char c) { return static_cast<unsigned char>(c) < 0x80; });
                               }(bytesAt(at, static_cast<size_t>(n)));
            lengths[i] = plain ? BinaryTopDictionary::lengthClass(n) : BinaryTopDictionary::kReadToCompare;
        }
        return true;
    }

    // The last member of the top dictionary whose key reads as `key` (the one `read` keeps),
    // looking only at keys whose length class can match.
    bool topMemberNamed(std::string_view key, const std::vector<uint8_t>& lengths, std::optional<uint64_t>& found) {
        uint64_t members;
        size_t refsAt;
        if (!topDictionary(members, refsAt) || members != lengths.size()) return false;
        const uint8_t wanted = BinaryTopDictionary::lengthClass(key.size());
        for (uint64_t i = 0; i < members; ++i) {
            const uint8_t c = lengths[static_cast<size_t>(i)];
            if ((c == wanted || c == BinaryTopDictionary::kReadToCompare) && keyReadsAs(ref(refsAt, i), key)) found = i;
        }
        return true;
    }

    // The value of the top dictionary's `i`-th member.
    bool topValue(uint64_t i, PropertyList& out) {
        uint64_t members;
        size_t refsAt;
        if (!topDictionary(members, refsAt)) return false;
        if (i >= members) return fail("no such member");
        return result() && object(ref(refsAt, members + i), out, 1);
    }

private:
    bool trailer() {
        if (d_.size() < 8 + 32) return fail("truncated binary property list");
        const size_t t = d_.size() - 32;
        offsetSize_ = byte(t + 6);
        refSize_ = byte(t + 7);
        const uint64_t count = be(t + 8, 8);
        const uint64_t top = be(t + 16, 8);
        const uint64_t tableOffset = be(t + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return fail("bad trailer");
        if (count == 0 || top >= count || tableOffset < 8 || tableOffset >= t) return fail("bad trailer");
        if (count > (t - tableOffset) / offsetSize_) return fail("offset table out of bounds");
        count_ = count;
        top_ = top;
        tableOffset_ = static_cast<size_t>(tableOffset);
        return true;
    }

    uint64_t ref(size_t refsAt, uint64_t i) const { return be(refsAt + static_cast<size_t>(i) * refSize_, refSize_); }

    // Whether the string object `r` reads as `key`.
    bool keyReadsAs(uint64_t r, std::string_view key) {
        size_t at;
        if (!offsetOf(r, at)) return false;
        const uint8_t marker = byte(at++);
        uint64_t n;
        if (!length(at, marker & 0x0F, n)) return false;
        if ((marker >> 4) == 0x5) {
            if (!within(at, n)) return false;
            return validUTF8(bytesAt(at, static_cast<size_t>(n))) == key;
        }
        if (n > tableOffset_ || !within(at, n * 2)) return false;
        return utf16ToUTF8(bytesAt(at, static_cast<size_t>(n) * 2), ByteOrder::bigEndian) == key;
    }

    // The value a read gives back.
    bool result() { return budget_.values(1) || tooLarge(); }
    bool tooLarge() { return fail("property list too large for its size"); }

    bool fail(const char* why) {
        if (error_.empty()) error_ = why;
        return false;
    }
    uint8_t byte(size_t at) const {
        if (blocks_) blocks_->load(at, 1);
        return static_cast<uint8_t>(d_[at]);
    }
    // The bytes [at, at + n), checked to lie within the data.
    std::string_view bytesAt(size_t at, size_t n) const {
        if (blocks_) blocks_->load(at, n);
        return d_.substr(at, n);
    }
    uint64_t be(size_t at, size_t n) const {
        if (blocks_) blocks_->load(at, n);
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v = (v << 8) | static_cast<uint8_t>(d_[at + i]);
        return v;
    }
    // The bytes [at, at + n) lie before the offset table.
    bool within(size_t at, uint64_t n) const { return at <= tableOffset_ && n <= tableOffset_ - at; }

    bool offsetOf(uint64_t ref, size_t& at) {
        if (ref >= count_) return fail("object reference out of range");
        const uint64_t off = be(tableOffset_ + static_cast<size_t>(ref) * offsetSize_, offsetSize_);
        if (off < 8 || off >= tableOffset_) return fail("object offset out of range");
        at = static_cast<size_t>(off);
        return true;
    }

    // The length of a container or string: the low nibble, or an integer object after the marker.
    bool length(size_t& at, uint8_t nibble, uint64_t& n) {
        if (nibble != 0x0F) {
            n = nibble;
            return true;
        }
        if (!within(at, 1)) return fail("truncated length");
        const uint8_t marker = byte(at);
        if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3) return fail("bad length");
        const size_t size = size_t{1} << (marker & 0x0F);
        if (!within(at + 1, size)) return fail("truncated length");
        n = be(at + 1, size);
        at += 1 + size;
        return true;
    }

    bool text(std::string s, PropertyList& out) {
        if (!budget_.text(s.size())) return tooLarge();
        out = PropertyList(std::move(s));
        return true;
    }

    bool object(uint64_t ref, PropertyList& out, int depth) {
        if (depth > kMaxDepth) return fail("property list nested too deeply");
        size_t at;
        if (!offsetOf(ref, at)) return false;
        const uint8_t marker = byte(at);
        const uint8_t low = marker & 0x0F;
        ++at;
        switch (marker >> 4) {
        case 0x0:
            if (marker == 0x08 || marker == 0x09) {
                out = PropertyList(marker == 0x09);
                return true;
            }
            return fail("unsupported object");
        case 0x1: return readInteger(at, low, out);
        case 0x2: return readReal(at, low, out);
        case 0x3: return readDate(at, marker, out);
        case 0x4: {
            uint64_t n;
            if (!length(at, low, n) || !within(at, n)) return fail("truncated data");
            if (!budget_.bytes(n)) return tooLarge();
            const auto* p = reinterpret_cast<const uint8_t*>(bytesAt(at, static_cast<size_t>(n)).data());
            out = PropertyList(PropertyList::Data(p, p + n));
            return true;
        }
        case 0x5: return readString(at, low, out);
        case 0x6: return readUTF16String(at, low, out);
        case 0x8: return readUID(at, low, out);
        case 0xA: {
            uint64_t n;
            if (!length(at, low, n) || n > tableOffset_ || !within(at, n * refSize_)) return fail("truncated array");
            // The list's room is paid for before it is reserved: one that the budget cannot hold
            // is refused before it takes memory or time.
            if (!budget_.values(n)) return tooLarge();
            PropertyList::Array items;
            items.reserve(static_cast<size_t>(n));
            for (uint64_t i = 0; i < n; ++i) {
                PropertyList item;
                if (!object(be(at + static_cast<size_t>(i) * refSize_, refSize_), item, depth + 1)) return false;
                items.push_back(std::move(item));
            }
            out = PropertyList(std::move(items));
            return true;
        }
        case 0xD: return readDictionary(at, low, out, depth);
        default:
            return fail("unsupported object");
        }
    }

    // An integer of 2^low bytes.
    bool readInteger(size_t at, uint8_t low, PropertyList& out) {
        if (low > 4) return fail("bad integer");
        const size_t size = size_t{1} << low;
        if (!within(at, size)) return fail("truncated integer");
        if (size < 8) {
            out = PropertyList(be(at, size));  // one, two and four bytes are unsigned
        } else if (size == 8) {
            out = PropertyList(static_cast<int64_t>(be(at, 8)));  // eight bytes are signed
        } else {
            // Sixteen bytes carry what eight cannot: an unsigned value above 2^63-1 (high half
            // zero) or, from some writers, a negative one (high half all ones).
            const uint64_t high = be(at, 8), lowHalf = be(at + 8, 8);
            if (high == 0) out = PropertyList(lowHalf);
            else if (high == ~uint64_t{0} && (lowHalf >> 63) != 0) out = PropertyList(static_cast<int64_t>(lowHalf));
            else return fail("integer out of range");
        }
        return true;
    }

    // A real of 2^low bytes: a float or a double.
    bool readReal(size_t at, uint8_t low, PropertyList& out) {
        if (low != 2 && low != 3) return fail("bad real");
        const size_t size = size_t{1} << low;
        if (!within(at, size)) return fail("truncated real");
        if (size == 4) {
            const auto bits = static_cast<uint32_t>(be(at, 4));
            float f;
            std::memcpy(&f, &bits, 4);
            out = PropertyList(static_cast<double>(f));
        } else {
            const uint64_t bits = be(at, 8);
            double v;
            std::memcpy(&v, &bits, 8);
            out = PropertyList(v);
        }
        return true;
    }

    // A date: a double, seconds since the reference date.
    bool readDate(size_t at, uint8_t marker, PropertyList& out) {
        if (marker != 0x33 || !within(at, 8)) return fail("bad date");
        const uint64_t bits = be(at, 8);
        double v;
        std::memcpy(&v, &bits, 8);
        out = PropertyList(NSDate(v));
        return true;
    }

    // A string of single bytes, meant to be ASCII; other bytes read as UTF-8 where they form it,
    // U+FFFD elsewhere.
    bool readString(size_t at, uint8_t low, PropertyList& out) {
        uint64_t n;
        if (!length(at, low, n) || !within(at, n)) return fail("truncated string");
        return text(validUTF8(bytesAt(at, static_cast<size_t>(n))), out);
    }

    // A string of UTF-16 code units, big-endian.
    bool readUTF16String(size_t at, uint8_t low, PropertyList& out) {
        uint64_t n;
        if (!length(at, low, n) || n > tableOffset_ || !within(at, n * 2)) return fail("truncated string");
        return text(utf16ToUTF8(bytesAt(at, static_cast<size_t>(n) * 2), ByteOrder::bigEndian), out);
    }

    // A UID of low + 1 bytes.
    bool readUID(size_t at, uint8_t low, PropertyList& out) {
        const size_t size = size_t{low} + 1;
        if (size > 8 || !within(at, size)) return fail("bad uid");
        out = PropertyList(PropertyList::UID{be(at, size)});
        return true;
    }

    // A dictionary: the references of its keys, then those of its values.
    bool readDictionary(size_t at, uint8_t low, PropertyList& out, int depth) {
        uint64_t n;
        if (!length(at, low, n) || n > tableOffset_ || !within(at, n * 2 * refSize_))
            return fail("truncated dictionary");
        if (!budget_.members(n)) return tooLarge();
        PropertyList::Dictionary dict;
        for (uint64_t i = 0; i < n; ++i) {
            PropertyList key, value;
            if (!object(be(at + static_cast<size_t>(i) * refSize_, refSize_), key, depth + 1)) return false;
            if (!key.isString()) return fail("dictionary key is not a string");
            if (!object(be(at + static_cast<size_t>(n + i) * refSize_, refSize_), value, depth + 1)) return false;
            dict.insert_or_assign(key.asString(), std::move(value));
        }
        out = PropertyList(std::move(dict));
        return true;
    }

    std::string_view d_;
    std::string& error_;
    FileBlocks* blocks_;
    Budget budget_;
    size_t offsetSize_ = 0, refSize_ = 0;
    uint64_t count_ = 0, top_ = 0;
    size_t tableOffset_ = 0;
};

}  // namespace

std::optional<BinaryTopDictionary> BinaryTopDictionary::open(std::string_view data, std::string& error,
                                                            FileBlocks* blocks) {
    if (blocks) blocks->load(0, 8);
    if (!data.starts_with("bplist00")) {
        error = "not a binary property list";
        return std::nullopt;
    }
    auto lengths = std::make_shared<std::vector<uint8_t>>();
    if (!BinaryReader(data, error, blocks).topKeyLengths(*lengths)) return std::nullopt;
    if (blocks && blocks->failed()) {
        error = "cannot read the file";
        return std::nullopt;
    }
    return BinaryTopDictionary(data, std::move(lengths), blocks);
}

std::optional<PropertyList> BinaryTopDictionary::objectForKey(std::string_view key) const {
    std::string error;
    std::optional<uint64_t> member;
    PropertyList value;
    if (!BinaryReader(data_, error, blocks_).topMemberNamed(key, *lengths_, member) || !member) return std::nullopt;
    if (!BinaryReader(data_, error, blocks_).topValue(*member, value)) return std::nullopt;
    if (blocks_ && blocks_->failed()) return std::nullopt;  // read from zeros, not from the file
    return value;
}

std::optional<PropertyList> readBinaryPropertyList(std::string_view data, std::string& error) {
    PropertyList value;
    if (!BinaryReader(data, error).read(value)) return std::nullopt;
    return value;
}

}  // namespace foundation::propertylist
