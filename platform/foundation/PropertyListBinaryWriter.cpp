// The binary form of property lists ("bplist00"), written as the platform writes it.
#include "platform/foundation/PropertyListFormats.h"

#include "platform/foundation/TextEncoding.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

namespace foundation::propertylist {

namespace {

// The binary form as the platform writes it: equal strings, numbers, dates and data are stored
// once and referred to; arrays and dictionaries never are. Non-ASCII strings are UTF-16.
class BinaryWriter {
public:
    // Builds every object first, so the count and thus the reference width are known before any
    // byte is laid out. The layout is the header, the objects each followed by their references,
    // the offset table, then a 32-byte trailer: six zero bytes, offset width, reference width,
    // object count, top index and table offset. For example, 300 objects give indices up to 299,
    // so each reference takes two bytes.
    std::optional<std::string> write(const PropertyList& root, std::string& error) {
        if (!add(root, 0, error)) return std::nullopt;
        const size_t refSize = bytesFor(objects_.size() - 1);
        std::string out = "bplist00";
        std::vector<uint64_t> offsets;
        offsets.reserve(objects_.size());
        for (const Object& o : objects_) {
            offsets.push_back(out.size());
            out += o.bytes;
            for (uint64_t ref : o.refs) putBE(out, ref, refSize);
        }
        const uint64_t tableOffset = out.size();
        // Offsets only grow, so the last one is the largest and sets the width of every entry.
        const size_t offsetSize = bytesFor(offsets.empty() ? 0 : offsets.back());
        for (uint64_t off : offsets) putBE(out, off, offsetSize);
        out.append(6, '\0');
        out += static_cast<char>(offsetSize);
        out += static_cast<char>(refSize);
        putBE(out, objects_.size(), 8);
        putBE(out, 0, 8);  // the top object is the first
        putBE(out, tableOffset, 8);
        return out;
    }

private:
    struct Object {
        std::string bytes;  // marker, length and payload
        // Indices of the objects this one refers to. They are kept as numbers until `write` knows
        // the reference width.
        std::vector<uint64_t> refs;
    };

    static size_t bytesFor(uint64_t v) {
        if (v <= 0xFF) return 1;
        if (v <= 0xFFFF) return 2;
        if (v <= 0xFFFFFFFF) return 4;
        return 8;
    }
    static void putBE(std::string& out, uint64_t v, size_t n) {
        for (size_t i = n; i-- > 0;) out += static_cast<char>(v >> (8 * i));
    }
    // A marker with its length in the low nibble, or 0xF and an integer object after it.
    static std::string header(uint8_t kind, uint64_t n) {
        std::string out;
        // A length of 15 or more will not fit in the nibble. For example, an array of 20 items
        // becomes 0xAF followed by the integer object 0x10 0x14.
        if (n < 15) {
            out += static_cast<char>(kind << 4 | n);
            return out;
        }
        out += static_cast<char>(kind << 4 | 0x0F);
        return out + sizedInteger(n, bytesFor(n));
    }
    // An integer object of 1, 2, 4 or 8 bytes.
    static std::string sizedInteger(uint64_t v, size_t size) {
        // The low nibble is log2 of the size, so 1, 2, 4 and 8 bytes give 0x10, 0x11, 0x12 and
        // 0x13.
        std::string out(1, static_cast<char>(0x10 | (size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3)));
        putBE(out, v, size);
        return out;
    }
    static std::string integer(const PropertyList& v) {
        std::string out;
        // An unsigned value above 2^63-1 uses the 16-byte form with a zero high half, the form the
        // reader takes for such a value.
        if (auto u = v.unsignedIntegerValue(); u && *u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            out += '\x14';
            putBE(out, 0, 8);
            putBE(out, *u, 8);
            return out;
        }
        const int64_t i = *v.integerValue();
        // The reader treats 1-, 2- and 4-byte integers as unsigned, so a negative value must take
        // the signed eight bytes. For example, -1 becomes 0x13 and eight 0xFF bytes, and 300
        // becomes 0x11 0x01 0x2C.
        return sizedInteger(static_cast<uint64_t>(i), i < 0 ? 8 : bytesFor(static_cast<uint64_t>(i)));
    }
    static std::string string(const std::string& raw) {
        const std::string s = validUTF8(raw);
        if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            return header(0x5, s.size()) + s;
        // The length counts UTF-16 code units, not characters: "é" has length 1, and a character
        // outside the BMP takes two units.
        const std::u16string units = utf8ToUTF16(s);
        std::string bytes;
        bytes.reserve(units.size() * 2);
        for (char16_t u : units) putBE(bytes, u, 2);
        return header(0x6, units.size()) + bytes;
    }
    static std::string eightBytes(char marker, double v) {
        uint64_t bits;
        // The bit pattern is written big-endian, whatever the host's byte order.
        std::memcpy(&bits, &v, 8);
        std::string out(1, marker);
        putBE(out, bits, 8);
        return out;
    }

    // The scalar's encoding, stored once however often it occurs.
    uint64_t scalar(std::string bytes) {
        // Each object is keyed by its full encoding, marker included. Integer 1 and real 1.0
        // therefore stay separate objects, while a dictionary key and an equal string value share
        // one.
        auto [it, added] = unique_.try_emplace(std::move(bytes), objects_.size());
        if (added) objects_.push_back(Object{it->first, {}});
        return it->second;
    }

    bool add(const PropertyList& v, int depth, std::string& error, uint64_t* index = nullptr) {
        if (depth > kMaxDepth) {
            error = "property list nested too deeply";
            return false;
        }
        uint64_t at = 0;
        using T = PropertyList::Type;
        switch (v.type()) {
        case T::null: error = "a property list cannot hold a null value"; return false;
        case T::boolean: at = scalar(std::string(1, v.asBool() ? '\x09' : '\x08')); break;
        case T::integer: at = scalar(integer(v)); break;
        case T::real: at = scalar(eightBytes('\x23', v.asReal())); break;
        case T::date: at = scalar(eightBytes('\x33', v.asDate()->timeIntervalSinceReferenceDate())); break;
        case T::string: at = scalar(string(v.asString())); break;
        case T::uid: {
            const uint64_t n = v.asUID()->value;
            const size_t size = bytesFor(n);
            // Takes 1, 2, 4 or 8 bytes with low nibble size - 1; UID 300, for example, becomes
            // 0x81 0x01 0x2C.
            std::string bytes(1, static_cast<char>(0x80 | (size - 1)));
            putBE(bytes, n, size);
            at = scalar(std::move(bytes));
            break;
        }
        case T::data: {
            const auto& d = v.asData();
            at = scalar(header(0x4, d.size()) + std::string(d.begin(), d.end()));
            break;
        }
        case T::array: {
            // The container takes its index before its children, so the root always lands at index
            // 0, as the trailer's top of 0 requires. Its references are filled in once the
            // children are added.
            at = objects_.size();
            objects_.push_back(Object{header(0xA, v.asArray().size()), {}});
            std::vector<uint64_t> refs;
            refs.reserve(v.asArray().size());
            for (const auto& item : v.asArray()) {
                uint64_t ref;
                // A failing child, such as a null anywhere in the tree, fails the whole write.
                if (!add(item, depth + 1, error, &ref)) return false;
                refs.push_back(ref);
            }
            objects_[at].refs = std::move(refs);
            break;
        }
        case T::dictionary: {
            const auto& members = v.asDictionary();
            at = objects_.size();
            objects_.push_back(Object{header(0xD, members.size()), {}});
            std::vector<uint64_t> refs;
            refs.reserve(2 * members.size());
            // All key references come before all value references, the layout the reader expects.
            // Keys go in the map's sorted order.
            for (const auto& [key, item] : members) refs.push_back(scalar(string(key)));
            for (const auto& [key, item] : members) {
                uint64_t ref;
                if (!add(item, depth + 1, error, &ref)) return false;
                refs.push_back(ref);
            }
            objects_[at].refs = std::move(refs);
            break;
        }
        }
        // The root call passes no index; only container children need theirs.
        if (index) *index = at;
        return true;
    }

    std::vector<Object> objects_;
    std::map<std::string, uint64_t> unique_;
};

}  // namespace

std::optional<std::string> writeBinaryPropertyList(const PropertyList& value, std::string& error) {
    // A fresh writer for each call, so no sharing of objects carries over between calls.
    return BinaryWriter().write(value, error);
}

}  // namespace foundation::propertylist
