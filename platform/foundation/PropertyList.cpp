#include "platform/foundation/PropertyList.h"

#include "platform/foundation/FileContents.h"

#include <plist/plist.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

namespace foundation {

// ---------------------------------------------------------------------------------------------
// The value

PropertyList PropertyList::fromNumber(const NSNumber& n) {
    switch (n.kind()) {
    case NSNumber::Kind::absent: return PropertyList();
    case NSNumber::Kind::integer: return PropertyList(n.integerValue());
    case NSNumber::Kind::real: return PropertyList(n.doubleValue());
    case NSNumber::Kind::boolean: return PropertyList(n.boolValue());
    }
    return PropertyList();
}

NSNumber PropertyList::numberValue() const {
    if (auto b = std::get_if<bool>(&value_)) return NSNumber::withBool(*b);
    if (auto i = std::get_if<int64_t>(&value_)) return NSNumber::withInteger(*i);
    if (auto d = std::get_if<double>(&value_)) return NSNumber::withDouble(*d);
    return NSNumber();
}

const std::string& PropertyList::asString() const {
    static const std::string empty;
    auto s = std::get_if<std::string>(&value_);
    return s ? *s : empty;
}

const PropertyList::Data& PropertyList::asData() const {
    static const Data empty;
    auto d = std::get_if<Data>(&value_);
    return d ? *d : empty;
}

std::optional<NSDate> PropertyList::asDate() const {
    if (auto d = std::get_if<NSDate>(&value_)) return *d;
    return std::nullopt;
}

const PropertyList::Array& PropertyList::asArray() const {
    static const Array empty;
    auto a = std::get_if<Array>(&value_);
    return a ? *a : empty;
}

const PropertyList::Dictionary& PropertyList::asDictionary() const {
    static const Dictionary empty;
    auto d = std::get_if<Dictionary>(&value_);
    return d ? *d : empty;
}

const PropertyList* PropertyList::objectForKey(const std::string& key) const {
    auto d = std::get_if<Dictionary>(&value_);
    if (!d) return nullptr;
    auto it = d->find(key);
    return it == d->end() ? nullptr : &it->second;
}

void PropertyList::setObject(const std::string& key, PropertyList value) {
    dictionary()[key] = std::move(value);
}

void PropertyList::removeObjectForKey(const std::string& key) {
    if (auto d = std::get_if<Dictionary>(&value_)) d->erase(key);
}

PropertyList::Array& PropertyList::array() {
    if (!isArray()) value_ = Array{};
    return std::get<Array>(value_);
}

PropertyList::Dictionary& PropertyList::dictionary() {
    if (!isDictionary()) value_ = Dictionary{};
    return std::get<Dictionary>(value_);
}

bool PropertyList::operator==(const PropertyList& other) const { return value_ == other.value_; }

// ---------------------------------------------------------------------------------------------
// Reading (libplist)

namespace {

constexpr int kMaxDepth = 512;

struct PlistDeleter {
    void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

bool convert(plist_t node, PropertyList& out, int depth, std::string& error) {
    if (depth > kMaxDepth) {
        error = "property list nested too deeply";
        return false;
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        out = PropertyList(b != 0);
        return true;
    }
    case PLIST_UINT: {
        // libplist keeps every integer as unsigned 64 bits; negative values come back as their
        // two's complement, so the signed reading restores them.
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        out = PropertyList(static_cast<int64_t>(u));
        return true;
    }
    case PLIST_UID: {
        uint64_t u = 0;
        plist_get_uid_val(node, &u);
        out = PropertyList(static_cast<int64_t>(u));
        return true;
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        out = PropertyList(d);
        return true;
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t len = 0;
        const char* s = plist_get_string_ptr(node, &len);
        out = PropertyList(std::string(s ? s : "", s ? static_cast<size_t>(len) : 0));
        return true;
    }
    case PLIST_DATA: {
        uint64_t len = 0;
        const char* p = plist_get_data_ptr(node, &len);
        PropertyList::Data data;
        if (p && len) data.assign(reinterpret_cast<const uint8_t*>(p), reinterpret_cast<const uint8_t*>(p) + len);
        out = PropertyList(std::move(data));
        return true;
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        out = PropertyList(NSDate(static_cast<double>(sec) + static_cast<double>(usec) / 1e6));
        return true;
    }
    case PLIST_ARRAY: {
        PropertyList::Array items;
        const uint32_t n = plist_array_get_size(node);
        items.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            plist_t item = plist_array_get_item(node, i);
            if (!item) {
                error = "damaged array";
                return false;
            }
            PropertyList v;
            if (!convert(item, v, depth + 1, error)) return false;
            items.push_back(std::move(v));
        }
        out = PropertyList(std::move(items));
        return true;
    }
    case PLIST_DICT: {
        PropertyList::Dictionary dict;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        if (!it) {
            out = PropertyList(std::move(dict));
            return true;
        }
        bool ok = true;
        for (;;) {
            char* key = nullptr;
            plist_t val = nullptr;
            plist_dict_next_item(node, it, &key, &val);
            if (!val) {
                std::free(key);
                break;
            }
            PropertyList v;
            if (!key || !convert(val, v, depth + 1, error)) {
                if (error.empty()) error = "damaged dictionary";
                std::free(key);
                ok = false;
                break;
            }
            dict.insert_or_assign(std::string(key), std::move(v));
            std::free(key);
        }
        std::free(it);
        if (!ok) return false;
        out = PropertyList(std::move(dict));
        return true;
    }
    case PLIST_NONE:
    default:
        error = "unknown property list node";
        return false;
    }
}

bool looksLikeXML(std::string_view data) {
    size_t i = 0;
    if (data.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n')) ++i;
    return i < data.size() && data[i] == '<';
}

// The XML reader recurses once per level; refuse documents nested deeper than we would accept
// anyway before handing them over.
bool xmlNestingWithinLimit(std::string_view data) {
    int depth = 0;
    for (size_t i = 0; i + 1 < data.size(); ++i) {
        if (data[i] != '<') continue;
        const std::string_view rest = data.substr(i + 1);
        if (rest.starts_with("array>") || rest.starts_with("dict>") || rest.starts_with("array ") ||
            rest.starts_with("dict ")) {
            if (++depth > kMaxDepth) return false;
        } else if (rest.starts_with("/array") || rest.starts_with("/dict")) {
            --depth;
        }
    }
    return true;
}


// The binary form is read here rather than by libplist, which asserts (and so aborts the process)
// on some damaged inputs. Every offset and length is checked against the data before use.
class BinaryReader {
public:
    BinaryReader(std::string_view data, std::string& error) : d_(data), error_(error) {}

    bool read(PropertyList& out) {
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
        tableOffset_ = static_cast<size_t>(tableOffset);
        return object(top, out, 0);
    }

private:
    static constexpr uint64_t kMaxNodes = 2'000'000;

    bool fail(const char* why) {
        if (error_.empty()) error_ = why;
        return false;
    }
    uint8_t byte(size_t at) const { return static_cast<uint8_t>(d_[at]); }
    uint64_t be(size_t at, size_t n) const {
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v = (v << 8) | byte(at + i);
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

    bool object(uint64_t ref, PropertyList& out, int depth) {
        if (depth > kMaxDepth) return fail("property list nested too deeply");
        if (++nodes_ > kMaxNodes) return fail("property list too large");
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
        case 0x1: {
            if (low > 4) return fail("bad integer");
            const size_t size = size_t{1} << low;
            if (!within(at, size)) return fail("truncated integer");
            // Eight bytes are signed; a sixteen-byte integer keeps its low eight bytes.
            out = PropertyList(static_cast<int64_t>(size == 16 ? be(at + 8, 8) : be(at, size)));
            return true;
        }
        case 0x2: {
            if (low != 2 && low != 3) return fail("bad real");
            const size_t size = size_t{1} << low;
            if (!within(at, size)) return fail("truncated real");
            if (size == 4) {
                const uint32_t bits = static_cast<uint32_t>(be(at, 4));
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
        case 0x3: {
            if (marker != 0x33 || !within(at, 8)) return fail("bad date");
            const uint64_t bits = be(at, 8);
            double v;
            std::memcpy(&v, &bits, 8);
            out = PropertyList(NSDate(v));
            return true;
        }
        case 0x4: {
            uint64_t n;
            if (!length(at, low, n) || !within(at, n)) return fail("truncated data");
            const auto* p = reinterpret_cast<const uint8_t*>(d_.data() + at);
            out = PropertyList(PropertyList::Data(p, p + n));
            return true;
        }
        case 0x5: {
            uint64_t n;
            if (!length(at, low, n) || !within(at, n)) return fail("truncated string");
            out = PropertyList(std::string(d_.substr(at, static_cast<size_t>(n))));
            return true;
        }
        case 0x6: {
            uint64_t n;
            if (!length(at, low, n) || n > tableOffset_ || !within(at, n * 2)) return fail("truncated string");
            out = PropertyList(utf16(at, static_cast<size_t>(n)));
            return true;
        }
        case 0x8: {
            const size_t size = size_t{low} + 1;
            if (size > 8 || !within(at, size)) return fail("bad uid");
            out = PropertyList(static_cast<int64_t>(be(at, size)));
            return true;
        }
        case 0xA: {
            uint64_t n;
            if (!length(at, low, n) || n > tableOffset_ || !within(at, n * refSize_)) return fail("truncated array");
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
        case 0xD: {
            uint64_t n;
            if (!length(at, low, n) || n > tableOffset_ || !within(at, n * 2 * refSize_))
                return fail("truncated dictionary");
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
        default:
            return fail("unsupported object");
        }
    }

    // Big-endian UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
    std::string utf16(size_t at, size_t units) const {
        std::string out;
        auto put = [&](uint32_t c) {
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else if (c < 0x800) {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                out += static_cast<char>(0xE0 | (c >> 12));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                out += static_cast<char>(0xF0 | (c >> 18));
                out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        };
        for (size_t i = 0; i < units; ++i) {
            const uint32_t u = static_cast<uint32_t>(be(at + 2 * i, 2));
            if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
                const uint32_t lo = static_cast<uint32_t>(be(at + 2 * (i + 1), 2));
                if (lo >= 0xDC00 && lo < 0xE000) {
                    put(0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                    ++i;
                    continue;
                }
            }
            put(u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
        }
        return out;
    }

    std::string_view d_;
    std::string& error_;
    size_t offsetSize_ = 0, refSize_ = 0;
    uint64_t count_ = 0;
    size_t tableOffset_ = 0;
    uint64_t nodes_ = 0;
};

// libplist's XML reader asserts on keys holding a NUL character; such text is no property list.
bool xmlFreeOfNul(std::string_view data) {
    if (data.find('\0') != std::string_view::npos) return false;
    for (size_t i = data.find("&#"); i != std::string_view::npos; i = data.find("&#", i + 2)) {
        size_t j = i + 2;
        const bool hex = j < data.size() && (data[j] == 'x' || data[j] == 'X');
        if (hex) ++j;
        uint64_t v = 0;
        bool any = false;
        for (; j < data.size(); ++j) {
            const char c = data[j];
            int digit;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            else break;
            any = true;
            if (v < (uint64_t{1} << 40)) v = v * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
        }
        if (any && (v == 0 || v > 0x10FFFF)) return false;
    }
    return true;
}

}  // namespace

PropertyListReadResult PropertyListSerialization::propertyListWithData(std::string_view data) {
    PropertyListReadResult result;
    if (data.empty()) {
        result.error = "empty data";
        return result;
    }
    if (data.size() > std::numeric_limits<uint32_t>::max()) {
        result.error = "data too large";
        return result;
    }
    const auto length = static_cast<uint32_t>(data.size());
    plist_t raw = nullptr;
    if (data.size() >= 8 && data.substr(0, 8) == "bplist00") {
        PropertyList value;
        if (!BinaryReader(data, result.error).read(value)) return result;
        result.format = PropertyListFormat::binary;
        result.value = std::move(value);
        return result;
    } else if (looksLikeXML(data)) {
        if (!xmlFreeOfNul(data)) {
            result.error = "malformed property list";
            return result;
        }
        result.format = PropertyListFormat::xml;
        if (!xmlNestingWithinLimit(data)) {
            result.error = "property list nested too deeply";
            result.format.reset();
            return result;
        }
        // The XML reader expects a terminated buffer.
        std::string copy(data);
        plist_from_xml(copy.c_str(), length, &raw);
    } else {
        result.error = "not a property list";
        return result;
    }
    PlistPtr root(raw);
    if (!root) {
        result.error = "malformed property list";
        result.format.reset();
        return result;
    }
    PropertyList value;
    if (!convert(root.get(), value, 0, result.error)) {
        result.format.reset();
        return result;
    }
    result.value = std::move(value);
    return result;
}

PropertyListReadResult PropertyListSerialization::readFile(const std::filesystem::path& path) {
    // 8 MiB: a settings file, a defaults suite or an Info.plist is a few kilobytes and the serving
    // catalogue some tens of them, so a property list this large is not one of ours; refusing it
    // keeps a link to /dev/zero or a runaway file from reading until memory runs out.
    constexpr size_t kMaxPropertyListBytes = 8u << 20;
    PropertyListReadResult result;
    auto contents = readRegularFile(path, kMaxPropertyListBytes);
    if (!contents.bytes) {
        result.error = std::move(contents.error);
        return result;
    }
    return propertyListWithData(*contents.bytes);
}

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

void escapeXML(const std::string& s, std::string& out) {
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
}

std::string base64(const PropertyList::Data& d) {
    static const char* tbl = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < d.size(); i += 3) {
        const uint32_t v = (uint32_t(d[i]) << 16) | (uint32_t(d[i + 1]) << 8) | d[i + 2];
        out += tbl[v >> 18];
        out += tbl[(v >> 12) & 63];
        out += tbl[(v >> 6) & 63];
        out += tbl[v & 63];
    }
    if (i + 1 == d.size()) {
        const uint32_t v = uint32_t(d[i]) << 16;
        out += tbl[v >> 18];
        out += tbl[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == d.size()) {
        const uint32_t v = (uint32_t(d[i]) << 16) | (uint32_t(d[i + 1]) << 8);
        out += tbl[v >> 18];
        out += tbl[(v >> 12) & 63];
        out += tbl[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string realText(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "+infinity" : "-infinity";
    return NSNumber::withDouble(d).stringValue();
}

bool writeXML(const PropertyList& v, int indent, std::string& out, std::string& error) {
    const std::string tabs(static_cast<size_t>(indent), '\t');
    using T = PropertyList::Type;
    switch (v.type()) {
    case T::null: error = "a property list cannot hold a null value"; return false;
    case T::boolean: out += tabs + (v.asBool() ? "<true/>\n" : "<false/>\n"); return true;
    case T::integer: out += tabs + "<integer>" + std::to_string(v.asInteger()) + "</integer>\n"; return true;
    case T::real: out += tabs + "<real>" + realText(v.asReal()) + "</real>\n"; return true;
    case T::string:
        out += tabs + "<string>";
        escapeXML(v.asString(), out);
        out += "</string>\n";
        return true;
    case T::data: out += tabs + "<data>" + base64(v.asData()) + "</data>\n"; return true;
    case T::date: {
        const NSDate whole(std::floor(v.asDate()->timeIntervalSinceReferenceDate()));
        out += tabs + "<date>" + whole.iso8601() + "</date>\n";
        return true;
    }
    case T::array:
        if (v.asArray().empty()) {
            out += tabs + "<array/>\n";
            return true;
        }
        out += tabs + "<array>\n";
        for (const auto& item : v.asArray())
            if (!writeXML(item, indent + 1, out, error)) return false;
        out += tabs + "</array>\n";
        return true;
    case T::dictionary:
        if (v.asDictionary().empty()) {
            out += tabs + "<dict/>\n";
            return true;
        }
        out += tabs + "<dict>\n";
        for (const auto& [key, item] : v.asDictionary()) {
            out += tabs + "\t<key>";
            escapeXML(key, out);
            out += "</key>\n";
            if (!writeXML(item, indent + 1, out, error)) return false;
        }
        out += tabs + "</dict>\n";
        return true;
    }
    return false;
}

plist_t toPlist(const PropertyList& v, std::string& error) {
    using T = PropertyList::Type;
    switch (v.type()) {
    case T::null: error = "a property list cannot hold a null value"; return nullptr;
    case T::boolean: return plist_new_bool(v.asBool() ? 1 : 0);
    case T::integer: return plist_new_uint(static_cast<uint64_t>(v.asInteger()));
    case T::real: return plist_new_real(v.asReal());
    case T::string: return plist_new_string(v.asString().c_str());
    case T::data:
        return plist_new_data(reinterpret_cast<const char*>(v.asData().data()), v.asData().size());
    case T::date: {
        const double t = v.asDate()->timeIntervalSinceReferenceDate();
        const double sec = std::floor(t);
        if (!(sec >= std::numeric_limits<int32_t>::min() && sec <= std::numeric_limits<int32_t>::max())) {
            error = "date out of range";
            return nullptr;
        }
        auto usec = static_cast<int32_t>(std::llround((t - sec) * 1e6));
        if (usec >= 1000000) usec = 999999;
        return plist_new_date(static_cast<int32_t>(sec), usec);
    }
    case T::array: {
        plist_t a = plist_new_array();
        for (const auto& item : v.asArray()) {
            plist_t p = toPlist(item, error);
            if (!p) {
                plist_free(a);
                return nullptr;
            }
            plist_array_append_item(a, p);
        }
        return a;
    }
    case T::dictionary: {
        plist_t d = plist_new_dict();
        for (const auto& [key, item] : v.asDictionary()) {
            plist_t p = toPlist(item, error);
            if (!p) {
                plist_free(d);
                return nullptr;
            }
            plist_dict_set_item(d, key.c_str(), p);
        }
        return d;
    }
    }
    return nullptr;
}

}  // namespace

std::optional<std::string> PropertyListSerialization::dataWithPropertyList(const PropertyList& value,
                                                                         PropertyListFormat format,
                                                                         std::string* error) {
    std::string err;
    if (format == PropertyListFormat::xml) {
        std::string out =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            "<plist version=\"1.0\">\n";
        if (!writeXML(value, 0, out, err)) {
            if (error) *error = err;
            return std::nullopt;
        }
        out += "</plist>\n";
        return out;
    }
    PlistPtr root(toPlist(value, err));
    if (!root) {
        if (error) *error = err;
        return std::nullopt;
    }
    char* bin = nullptr;
    uint32_t len = 0;
    plist_to_bin(root.get(), &bin, &len);
    if (!bin) {
        if (error) *error = "cannot encode the property list";
        return std::nullopt;
    }
    std::string out(bin, len);
    plist_to_bin_free(bin);
    return out;
}

bool PropertyListSerialization::writeFile(const std::filesystem::path& path, const PropertyList& value,
                                          PropertyListFormat format, std::string* error) {
    auto bytes = dataWithPropertyList(value, format, error);
    if (!bytes) return false;
    static std::atomic<unsigned> counter{0};
    std::filesystem::path tmp = path;
    tmp += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            if (error) *error = "cannot create " + tmp.string();
            return false;
        }
        out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
        out.flush();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            if (error) *error = "cannot write " + tmp.string();
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        if (error) *error = "cannot replace " + path.string() + ": " + ec.message();
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace foundation
