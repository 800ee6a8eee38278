#include "platform/foundation/PropertyList.h"

#include "platform/foundation/FileContents.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/TextEncoding.h"

#include <expat.h>
#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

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
    if (auto u = std::get_if<uint64_t>(&value_)) return NSNumber::withDouble(static_cast<double>(*u));
    return NSNumber();
}

std::optional<int64_t> PropertyList::integerValue() const {
    if (auto b = std::get_if<bool>(&value_)) return *b ? 1 : 0;
    if (auto i = std::get_if<int64_t>(&value_)) return *i;
    if (auto d = std::get_if<double>(&value_)) {
        // [-2^63, 2^63): the reals whose truncation a signed 64-bit integer holds.
        if (!(*d >= -9223372036854775808.0 && *d < 9223372036854775808.0)) return std::nullopt;
        return static_cast<int64_t>(*d);
    }
    return std::nullopt;
}

std::optional<uint64_t> PropertyList::unsignedIntegerValue() const {
    if (auto u = std::get_if<uint64_t>(&value_)) return *u;
    if (auto i = std::get_if<int64_t>(&value_); i && *i >= 0) return static_cast<uint64_t>(*i);
    return std::nullopt;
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
// Reading

namespace {

constexpr int kMaxDepth = 512;

// What one read may build, in proportion to the bytes it was given. A file that the platform's
// writers produce never comes near it: each value of the tree stands for at least one byte of the
// input (its reference slot or its element), and a string or data block read more than once is
// one of many small values. A binary file whose containers refer to each other over and over
// (seventy bytes can describe a tree of 2^60 nodes) is refused long before it costs time or memory.
class Budget {
public:
    explicit Budget(size_t inputBytes)
        : maxNodes_(4 * static_cast<uint64_t>(inputBytes) + 256),
          maxBytes_(64 * static_cast<uint64_t>(inputBytes) + 65536) {}
    bool node() { return ++nodes_ <= maxNodes_; }
    bool bytes(uint64_t n) {
        bytes_ += n;
        return bytes_ <= maxBytes_;
    }

private:
    uint64_t maxNodes_, maxBytes_;
    uint64_t nodes_ = 0, bytes_ = 0;
};

constexpr int64_t kUnixToReference = 978307200;  // seconds from 1970 to 2001
constexpr int kMaxYearDigits = 6;

// Numbers are written with a point whatever the process's locale says.
locale_t cLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

bool isXMLSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimXMLSpace(std::string_view s) {
    while (!s.empty() && isXMLSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isXMLSpace(s.back())) s.remove_suffix(1);
    return s;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool fixedDigits(std::string_view s, size_t at, size_t n, unsigned& out) {
    if (at + n > s.size()) return false;
    unsigned v = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (!isDigit(s[i])) return false;
        v = v * 10 + static_cast<unsigned>(s[i] - '0');
    }
    out = v;
    return true;
}

// "[-]YYYY-MM-DDTHH:MM:SS[.fff…]Z", in UTC, as seconds since 2001. Any year of up to six digits
// reads, and fractional seconds read to the nearest double: the distant past and future that
// apps keep as sentinels are dates like any other.
std::optional<double> parseXMLDate(std::string_view s) {
    size_t i = 0;
    const bool negative = !s.empty() && s[0] == '-';
    if (negative) ++i;
    const size_t yearStart = i;
    int64_t year = 0;
    while (i < s.size() && isDigit(s[i]) && i - yearStart < kMaxYearDigits) year = year * 10 + (s[i++] - '0');
    if (i - yearStart < 4) return std::nullopt;
    if (negative) year = -year;
    unsigned month, day, hour, minute, second;
    if (i >= s.size() || s[i] != '-' || !fixedDigits(s, i + 1, 2, month) || i + 3 >= s.size() || s[i + 3] != '-' ||
        !fixedDigits(s, i + 4, 2, day) || i + 6 >= s.size() || s[i + 6] != 'T' || !fixedDigits(s, i + 7, 2, hour) ||
        i + 9 >= s.size() || s[i + 9] != ':' || !fixedDigits(s, i + 10, 2, minute) || i + 12 >= s.size() ||
        s[i + 12] != ':' || !fixedDigits(s, i + 13, 2, second))
        return std::nullopt;
    i += 15;
    std::string_view fraction;
    if (i < s.size() && s[i] == '.') {
        const size_t start = ++i;
        while (i < s.size() && isDigit(s[i])) ++i;
        if (i == start) return std::nullopt;
        fraction = s.substr(start, i - start);
    }
    if (i + 1 != s.size() || s[i] != 'Z') return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    const int64_t days = daysFromCivil(year, month, day);
    int64_t checkYear;
    unsigned checkMonth, checkDay;
    civilFromDays(days, checkYear, checkMonth, checkDay);
    if (checkYear != year || checkMonth != month || checkDay != day) return std::nullopt;  // no 30 February
    const int64_t whole = days * 86400 + hour * 3600 + minute * 60 + second - kUnixToReference;
    if (fraction.empty()) return static_cast<double>(whole);
    // The whole and the fraction read as one decimal number, so the result is the double nearest
    // to what was written rather than the sum of two roundings.
    std::string text = std::to_string(whole < 0 ? -(whole + 1) : whole);
    std::string digits(fraction.substr(0, 40));
    if (whole < 0) {
        // -(n + 1) + 0.fff = -(n + (1 - 0.fff)): write the complement of the fraction.
        bool borrow = true;
        for (size_t k = digits.size(); k-- > 0;) {
            int v = 9 - (digits[k] - '0') + (borrow ? 1 : 0);
            borrow = v == 10;
            digits[k] = static_cast<char>('0' + (borrow ? 0 : v));
        }
        if (borrow) return static_cast<double>(whole);  // the fraction was zero
        text = "-" + text;
    }
    text += '.';
    text += digits;
    return strtod_l(text.c_str(), nullptr, cLocale());
}

// "[+-]digits" or "[+-]0x hex digits", from -2^63 to 2^64-1.
std::optional<PropertyList> parseXMLInteger(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    unsigned base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty()) return std::nullopt;
    uint64_t magnitude = 0;
    for (char c : s) {
        unsigned digit;
        if (isDigit(c)) digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else return std::nullopt;
        if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / base) return std::nullopt;
        magnitude = magnitude * base + digit;
    }
    if (negative) {
        constexpr uint64_t kMinMagnitude = uint64_t{1} << 63;
        if (magnitude > kMinMagnitude) return std::nullopt;
        if (magnitude == kMinMagnitude) return PropertyList(std::numeric_limits<int64_t>::min());
        return PropertyList(-static_cast<int64_t>(magnitude));
    }
    return PropertyList(magnitude);
}

std::optional<double> parseXMLReal(std::string_view s) {
    if (s.empty() || s.size() > 400) return std::nullopt;
    std::string text(s);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text == "nan" || text == "+nan" || text == "-nan") return std::numeric_limits<double>::quiet_NaN();
    if (text == "inf" || text == "+inf" || text == "infinity" || text == "+infinity")
        return std::numeric_limits<double>::infinity();
    if (text == "-inf" || text == "-infinity") return -std::numeric_limits<double>::infinity();
    if (isXMLSpace(text[0])) return std::nullopt;
    char* end = nullptr;
    const double v = strtod_l(text.c_str(), &end, cLocale());
    if (end != text.c_str() + text.size()) return std::nullopt;
    return v;
}

// Base64, with any XML white space between the characters (the platform breaks long data into
// lines); '=' padding ends it.
std::optional<PropertyList::Data> decodeBase64(std::string_view s) {
    PropertyList::Data out;
    out.reserve(s.size() / 4 * 3);
    uint32_t bits = 0;
    int count = 0;
    bool padded = false;
    for (char c : s) {
        if (isXMLSpace(c)) continue;
        if (c == '=') {
            padded = true;
            continue;
        }
        if (padded) return std::nullopt;
        uint32_t v;
        if (c >= 'A' && c <= 'Z') v = static_cast<uint32_t>(c - 'A');
        else if (c >= 'a' && c <= 'z') v = static_cast<uint32_t>(c - 'a' + 26);
        else if (isDigit(c)) v = static_cast<uint32_t>(c - '0' + 52);
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else return std::nullopt;
        bits = bits << 6 | v;
        if (++count == 4) {
            out.push_back(static_cast<uint8_t>(bits >> 16));
            out.push_back(static_cast<uint8_t>(bits >> 8));
            out.push_back(static_cast<uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    if (count == 2) out.push_back(static_cast<uint8_t>(bits >> 4));
    if (count == 3) {
        out.push_back(static_cast<uint8_t>(bits >> 10));
        out.push_back(static_cast<uint8_t>(bits >> 2));
    }
    return out;
}

// The XML form, through expat, under the property-list rules: a <plist> element (or a bare
// value) holding one value; <dict> alternates <key> and value; text only inside the text
// elements. Only XML's own entities and character references are expanded: a document that
// declares entities, or refers to one it does not declare, is refused, so nothing is ever
// fetched or grown from a definition.
class XMLReader {
public:
    XMLReader(size_t inputBytes, std::string& error) : budget_(inputBytes), error_(error) {}

    std::optional<PropertyList> read(std::string_view text, bool utf8) {
        XML_Parser parser = XML_ParserCreate(utf8 ? "UTF-8" : nullptr);
        if (parser == nullptr) {
            error_ = "out of memory";
            return std::nullopt;
        }
        parser_ = parser;
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &XMLReader::startElement, &XMLReader::endElement);
        XML_SetCharacterDataHandler(parser, &XMLReader::characters);
        XML_SetEntityDeclHandler(parser, &XMLReader::entityDeclaration);
        XML_SetSkippedEntityHandler(parser, &XMLReader::skippedEntity);
        XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
        const XML_Status status = XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE);
        if (status != XML_STATUS_OK && error_.empty()) {
            error_ = std::string("malformed property list: ") + XML_ErrorString(XML_GetErrorCode(parser));
        }
        if (!error_.empty()) error_ += " (line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ")";
        XML_ParserFree(parser);
        if (!error_.empty()) return std::nullopt;
        if (!root_) {
            error_ = "malformed property list: no value";
            return std::nullopt;
        }
        return std::move(root_);
    }

private:
    enum class Kind { plist, dict, array, string, key, integer, real, date, data, yes, no };

    struct Frame {
        Kind kind;
        PropertyList::Array items;  // an array's values; the one value of <plist>
        PropertyList::Dictionary members;
        std::optional<std::string> key;  // a dictionary's key that waits for its value
        std::string text;
    };

    static bool holdsText(Kind k) {
        return k == Kind::string || k == Kind::key || k == Kind::integer || k == Kind::real || k == Kind::date ||
               k == Kind::data;
    }

    static std::optional<Kind> kindOf(std::string_view name) {
        static const std::pair<std::string_view, Kind> kinds[] = {
            {"dict", Kind::dict},     {"array", Kind::array}, {"string", Kind::string}, {"key", Kind::key},
            {"integer", Kind::integer}, {"real", Kind::real}, {"date", Kind::date},     {"data", Kind::data},
            {"true", Kind::yes},      {"false", Kind::no},    {"plist", Kind::plist}};
        for (const auto& [n, k] : kinds)
            if (n == name) return k;
        return std::nullopt;
    }

    void fail(std::string why) {
        if (!error_.empty()) return;
        error_ = std::move(why);
        XML_StopParser(parser_, XML_FALSE);
    }

    static void startElement(void* data, const XML_Char* name, const XML_Char**) {
        static_cast<XMLReader*>(data)->start(name);
    }
    static void endElement(void* data, const XML_Char*) { static_cast<XMLReader*>(data)->end(); }
    static void characters(void* data, const XML_Char* s, int len) {
        static_cast<XMLReader*>(data)->text(std::string_view(s, static_cast<size_t>(len)));
    }
    static void entityDeclaration(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                  const XML_Char*, const XML_Char*, const XML_Char*) {
        static_cast<XMLReader*>(data)->fail("malformed property list: entity declarations are not allowed");
    }
    static void skippedEntity(void* data, const XML_Char* name, int) {
        static_cast<XMLReader*>(data)->fail(std::string("malformed property list: unknown entity &") + name + ";");
    }

    void start(std::string_view name) {
        if (!error_.empty()) return;
        const auto kind = kindOf(name);
        if (!kind) return fail("malformed property list: unknown element <" + std::string(name) + ">");
        if (stack_.size() >= static_cast<size_t>(kMaxDepth)) return fail("property list nested too deeply");
        if (*kind == Kind::plist) {
            if (!stack_.empty()) return fail("malformed property list: <plist> inside a value");
        } else if (!stack_.empty()) {
            Frame& parent = stack_.back();
            if (holdsText(parent.kind) || parent.kind == Kind::yes || parent.kind == Kind::no)
                return fail("malformed property list: <" + std::string(name) + "> inside a value");
            if (parent.kind == Kind::dict) {
                if ((*kind == Kind::key) == parent.key.has_value())
                    return fail(*kind == Kind::key ? "malformed property list: a key without a value"
                                                   : "malformed property list: a value without a key");
            } else if (*kind == Kind::key) {
                return fail("malformed property list: <key> outside a dictionary");
            } else if (parent.kind == Kind::plist && !parent.items.empty()) {
                return fail("malformed property list: more than one value");
            }
        } else if (*kind == Kind::key) {
            return fail("malformed property list: <key> outside a dictionary");
        }
        if (*kind != Kind::key && *kind != Kind::plist && !budget_.node())
            return fail("property list too large for its size");
        stack_.push_back(Frame{*kind, {}, {}, {}, {}});
    }

    void text(std::string_view s) {
        if (!error_.empty() || stack_.empty()) return;
        Frame& top = stack_.back();
        if (holdsText(top.kind)) {
            if (!budget_.bytes(s.size())) return fail("property list too large for its size");
            top.text += s;
        } else if (!trimXMLSpace(s).empty()) {
            fail("malformed property list: text outside a value");
        }
    }

    void end() {
        if (!error_.empty() || stack_.empty()) return;
        Frame frame = std::move(stack_.back());
        stack_.pop_back();
        PropertyList value;
        switch (frame.kind) {
        case Kind::key:
            stack_.back().key = std::move(frame.text);  // a key is only ever opened inside a dictionary
            return;
        case Kind::plist:
            if (frame.items.empty()) return fail("malformed property list: no value");
            root_ = std::move(frame.items.front());
            return;
        case Kind::string: value = PropertyList(std::move(frame.text)); break;
        case Kind::integer: {
            auto v = parseXMLInteger(trimXMLSpace(frame.text));
            if (!v) return fail("malformed property list: bad <integer> \"" + frame.text.substr(0, 40) + "\"");
            value = std::move(*v);
            break;
        }
        case Kind::real: {
            auto v = parseXMLReal(trimXMLSpace(frame.text));
            if (!v) return fail("malformed property list: bad <real> \"" + frame.text.substr(0, 40) + "\"");
            value = PropertyList(*v);
            break;
        }
        case Kind::date: {
            auto v = parseXMLDate(trimXMLSpace(frame.text));
            if (!v) return fail("malformed property list: bad <date> \"" + frame.text.substr(0, 40) + "\"");
            value = PropertyList(NSDate(*v));
            break;
        }
        case Kind::data: {
            auto v = decodeBase64(frame.text);
            if (!v) return fail("malformed property list: bad <data>");
            value = PropertyList(std::move(*v));
            break;
        }
        case Kind::yes: value = PropertyList(true); break;
        case Kind::no: value = PropertyList(false); break;
        case Kind::array: value = PropertyList(std::move(frame.items)); break;
        case Kind::dict:
            if (frame.key) return fail("malformed property list: a key without a value");
            value = PropertyList(std::move(frame.members));
            break;
        }
        if (stack_.empty()) {
            root_ = std::move(value);
            return;
        }
        Frame& parent = stack_.back();
        if (parent.kind == Kind::dict) {
            parent.members.insert_or_assign(std::move(*parent.key), std::move(value));
            parent.key.reset();
        } else {
            parent.items.push_back(std::move(value));
        }
    }

    Budget budget_;
    std::string& error_;
    XML_Parser parser_ = nullptr;
    std::vector<Frame> stack_;
    std::optional<PropertyList> root_;
};

// Where the XML text starts and how it is encoded: UTF-8 or UTF-16 of either byte order, told by
// a byte order mark or, without one, by the zero bytes around the opening '<'.
struct XMLText {
    std::string utf8;  // the document as UTF-8, ill-formed sequences replaced
    bool decoded = false;  // false: an 8-bit encoding that expat decodes itself (ISO-8859-1, US-ASCII)
};

// The encoding that an XML declaration names, lowercased; empty when it names none.
std::string declaredEncoding(std::string_view text) {
    if (!text.starts_with("<?xml")) return {};
    const std::string_view decl = text.substr(0, text.find("?>"));
    size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return {};
    at = decl.find_first_of("\"'", at);
    if (at == std::string_view::npos) return {};
    const size_t close = decl.find(decl[at], at + 1);
    if (close == std::string_view::npos) return {};
    std::string name(decl.substr(at + 1, close - at - 1));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

XMLText xmlText(std::string_view data) {
    // An 8-bit encoding other than UTF-8 is left to expat, which knows these.
    if (!utf16ByteOrder(data)) {
        const std::string_view text = data.starts_with("\xEF\xBB\xBF") ? data.substr(3) : data;
        const std::string encoding = declaredEncoding(text);
        if (encoding == "iso-8859-1" || encoding == "latin1" || encoding == "us-ascii" || encoding == "ascii")
            return {std::string(text), false};
    }
    return {decodedUnicodeText(data), true};
}

bool looksLikeXML(std::string_view data) {
    if (utf16ByteOrder(data)) return true;
    size_t i = 0;
    if (data.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
    while (i < data.size() && isXMLSpace(data[i])) ++i;
    return i < data.size() && data[i] == '<';
}

// The binary form. Every offset and length is checked against the data before use, and the
// budget bounds what shared references can make of a few bytes.
class BinaryReader {
public:
    BinaryReader(std::string_view data, std::string& error) : d_(data), error_(error), budget_(data.size()) {}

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

    bool text(std::string s, PropertyList& out) {
        if (!budget_.bytes(s.size())) return fail("property list too large for its size");
        out = PropertyList(std::move(s));
        return true;
    }

    bool object(uint64_t ref, PropertyList& out, int depth) {
        if (depth > kMaxDepth) return fail("property list nested too deeply");
        if (!budget_.node()) return fail("property list too large for its size");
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
        case 0x2: {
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
            if (!budget_.bytes(n)) return fail("property list too large for its size");
            const auto* p = reinterpret_cast<const uint8_t*>(d_.data() + at);
            out = PropertyList(PropertyList::Data(p, p + n));
            return true;
        }
        case 0x5: {
            // Meant to be ASCII; other bytes read as UTF-8 where they form it, U+FFFD elsewhere.
            uint64_t n;
            if (!length(at, low, n) || !within(at, n)) return fail("truncated string");
            return text(validUTF8(d_.substr(at, static_cast<size_t>(n))), out);
        }
        case 0x6: {
            uint64_t n;
            if (!length(at, low, n) || n > tableOffset_ || !within(at, n * 2)) return fail("truncated string");
            return text(utf16ToUTF8(d_.substr(at, static_cast<size_t>(n) * 2), ByteOrder::bigEndian), out);
        }
        case 0x8: {
            const size_t size = size_t{low} + 1;
            if (size > 8 || !within(at, size)) return fail("bad uid");
            out = PropertyList(be(at, size));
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

    std::string_view d_;
    std::string& error_;
    Budget budget_;
    size_t offsetSize_ = 0, refSize_ = 0;
    uint64_t count_ = 0;
    size_t tableOffset_ = 0;
};

}  // namespace

PropertyListReadResult PropertyListSerialization::propertyListWithData(std::string_view data) {
    PropertyListReadResult result;
    if (data.empty()) {
        result.error = "empty data";
        return result;
    }
    // Decoding to UTF-8 may triple the XML text, which expat takes in one int-sized piece.
    if (data.size() > static_cast<size_t>(std::numeric_limits<int>::max() / 4)) {
        result.error = "data too large";
        return result;
    }
    if (data.starts_with("bplist00")) {
        PropertyList value;
        if (!BinaryReader(data, result.error).read(value)) return result;
        result.format = PropertyListFormat::binary;
        result.value = std::move(value);
        return result;
    }
    if (!looksLikeXML(data)) {
        result.error = "not a property list";
        return result;
    }
    const XMLText text = xmlText(data);
    auto value = XMLReader(data.size(), result.error).read(text.utf8, text.decoded);
    if (!value) return result;
    result.format = PropertyListFormat::xml;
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

// Text as XML 1.0 can carry it. The characters that XML has no way to hold at all (C0 controls
// other than tab and line breaks, U+FFFE, U+FFFF) become U+FFFD, so that whatever is written can
// be read back.
std::string xmlCharacters(const std::string& raw) {
    std::string s = validUTF8(raw);
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            out += "\xEF\xBF\xBD";
        } else if (c == '\xEF' && i + 2 < s.size() && s[i + 1] == '\xBF' && (s[i + 2] == '\xBE' || s[i + 2] == '\xBF')) {
            out += "\xEF\xBF\xBD";
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// The markup characters escaped, and a carriage return as a character reference (a parser turns a
// bare one into a line feed).
void escapeXML(const std::string& text, std::string& out) {
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\r': out += "&#13;"; break;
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

// Whole seconds, as the platform writes them; a year outside what the reader takes is an error
// rather than a date that would not read back.
std::optional<std::string> xmlDateText(const NSDate& date) {
    const double t = std::floor(date.timeIntervalSinceReferenceDate());
    if (!std::isfinite(t) || std::fabs(t) > 3e13) return std::nullopt;
    const int64_t unix = static_cast<int64_t>(t) + kUnixToReference;
    int64_t days = unix / 86400, rem = unix % 86400;
    if (rem < 0) {
        rem += 86400;
        days -= 1;
    }
    int64_t year;
    unsigned month, day;
    civilFromDays(days, year, month, day);
    if (year <= -1000000 || year >= 1000000) return std::nullopt;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%04lld-%02u-%02uT%02u:%02u:%02uZ", year < 0 ? "-" : "",
                  static_cast<long long>(year < 0 ? -year : year), month, day, static_cast<unsigned>(rem / 3600),
                  static_cast<unsigned>(rem / 60 % 60), static_cast<unsigned>(rem % 60));
    return std::string(buf);
}

std::string integerText(const PropertyList& v) {
    if (auto u = v.unsignedIntegerValue()) return std::to_string(*u);
    return std::to_string(*v.integerValue());
}

bool writeXML(const PropertyList& v, int indent, std::string& out, std::string& error) {
    if (indent > kMaxDepth) {
        error = "property list nested too deeply";
        return false;
    }
    const std::string tabs(static_cast<size_t>(indent), '\t');
    using T = PropertyList::Type;
    switch (v.type()) {
    case T::null: error = "a property list cannot hold a null value"; return false;
    case T::boolean: out += tabs + (v.asBool() ? "<true/>\n" : "<false/>\n"); return true;
    case T::integer: out += tabs + "<integer>" + integerText(v) + "</integer>\n"; return true;
    case T::real: out += tabs + "<real>" + realText(v.asReal()) + "</real>\n"; return true;
    case T::string:
        out += tabs + "<string>";
        escapeXML(xmlCharacters(v.asString()), out);
        out += "</string>\n";
        return true;
    case T::data: out += tabs + "<data>" + base64(v.asData()) + "</data>\n"; return true;
    case T::date: {
        auto text = xmlDateText(*v.asDate());
        if (!text) {
            error = "date out of range";
            return false;
        }
        out += tabs + "<date>" + *text + "</date>\n";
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
    case T::dictionary: {
        if (v.asDictionary().empty()) {
            out += tabs + "<dict/>\n";
            return true;
        }
        // In the order of the keys as they will read back, which the replacements above may change.
        std::vector<std::pair<std::string, const PropertyList*>> members;
        members.reserve(v.asDictionary().size());
        for (const auto& [key, item] : v.asDictionary()) members.emplace_back(xmlCharacters(key), &item);
        std::stable_sort(members.begin(), members.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        out += tabs + "<dict>\n";
        for (size_t i = 0; i < members.size(); ++i) {
            // Keys that become equal are written once, with the value a reader would keep.
            if (i + 1 < members.size() && members[i + 1].first == members[i].first) continue;
            const auto& [key, item] = members[i];
            out += tabs + "\t<key>";
            escapeXML(key, out);
            out += "</key>\n";
            if (!writeXML(*item, indent + 1, out, error)) return false;
        }
        out += tabs + "</dict>\n";
        return true;
    }
    }
    return false;
}

// The binary form as the platform writes it: equal strings, numbers, dates and data are stored
// once and referred to; arrays and dictionaries never are. Non-ASCII strings are UTF-16.
class BinaryWriter {
public:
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
        if (n < 15) {
            out += static_cast<char>(kind << 4 | n);
            return out;
        }
        out += static_cast<char>(kind << 4 | 0x0F);
        return out + sizedInteger(n, bytesFor(n));
    }
    // An integer object of 1, 2, 4 or 8 bytes.
    static std::string sizedInteger(uint64_t v, size_t size) {
        std::string out(1, static_cast<char>(0x10 | (size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3)));
        putBE(out, v, size);
        return out;
    }
    static std::string integer(const PropertyList& v) {
        std::string out;
        if (auto u = v.unsignedIntegerValue(); u && *u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            out += '\x14';
            putBE(out, 0, 8);
            putBE(out, *u, 8);
            return out;
        }
        const int64_t i = *v.integerValue();
        return sizedInteger(static_cast<uint64_t>(i), i < 0 ? 8 : bytesFor(static_cast<uint64_t>(i)));
    }
    static std::string string(const std::string& raw) {
        const std::string s = validUTF8(raw);
        if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            return header(0x5, s.size()) + s;
        const std::u16string units = utf8ToUTF16(s);
        std::string bytes;
        bytes.reserve(units.size() * 2);
        for (char16_t u : units) putBE(bytes, u, 2);
        return header(0x6, units.size()) + bytes;
    }
    static std::string eightBytes(char marker, double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        std::string out(1, marker);
        putBE(out, bits, 8);
        return out;
    }

    // The scalar's encoding, stored once however often it occurs.
    uint64_t scalar(std::string bytes) {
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
        case T::data: {
            const auto& d = v.asData();
            at = scalar(header(0x4, d.size()) + std::string(d.begin(), d.end()));
            break;
        }
        case T::array: {
            at = objects_.size();
            objects_.push_back(Object{header(0xA, v.asArray().size()), {}});
            std::vector<uint64_t> refs;
            refs.reserve(v.asArray().size());
            for (const auto& item : v.asArray()) {
                uint64_t ref;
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
        if (index) *index = at;
        return true;
    }

    std::vector<Object> objects_;
    std::map<std::string, uint64_t> unique_;
};

}  // namespace

std::optional<std::string> PropertyListSerialization::dataWithPropertyList(const PropertyList& value,
                                                                         PropertyListFormat format,
                                                                         std::string* error) {
    std::string err;
    std::optional<std::string> out;
    if (format == PropertyListFormat::xml) {
        std::string text =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            "<plist version=\"1.0\">\n";
        if (writeXML(value, 0, text, err)) out = text + "</plist>\n";
    } else {
        out = BinaryWriter().write(value, err);
    }
    if (!out && error) *error = err;
    return out;
}

bool PropertyListSerialization::writeFile(const std::filesystem::path& path, const PropertyList& value,
                                          PropertyListFormat format, std::string* error) {
    auto bytes = dataWithPropertyList(value, format, error);
    if (!bytes) return false;
    return writeFileAtomically(path, *bytes, error);
}

}  // namespace foundation
