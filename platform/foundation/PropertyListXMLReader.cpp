// The XML form of property lists, read through expat.
#include "platform/foundation/PropertyListFormats.h"

#include "platform/foundation/TextEncoding.h"

#include <expat.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <type_traits>

namespace foundation::propertylist {

namespace {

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
        const int value = base == 16 ? hexDigitValue(c) : isDigit(c) ? c - '0' : -1;
        if (value < 0) return std::nullopt;
        const auto digit = static_cast<unsigned>(value);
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

// Base64, decoded as its text arrives, with any XML white space between the characters (the
// platform breaks long data into lines); '=' padding ends it.
class Base64Decoder {
public:
    // The bytes of the next piece of text onto `out`, whose room the caller has made (three bytes
    // for each four characters, and three more); false when the text is no base64.
    bool add(std::string_view s, PropertyList::Data& out) {
        const size_t start = out.size();
        out.resize(start + (s.size() + static_cast<size_t>(count_)) / 4 * 3);
        uint8_t* const first = out.data() + start;
        uint8_t* o = first;
        const auto* p = reinterpret_cast<const uint8_t*>(s.data());
        const uint8_t* const end = p + s.size();
        while (p != end) {
            // Whole groups of four characters at once, the common case.
            if (count_ == 0 && !padded_ && end - p >= 4) {
                const int8_t a = kValues[p[0]], b = kValues[p[1]], c = kValues[p[2]], d = kValues[p[3]];
                if ((a | b | c | d) >= 0) {
                    const uint32_t bits = static_cast<uint32_t>(a) << 18 | static_cast<uint32_t>(b) << 12 |
                                          static_cast<uint32_t>(c) << 6 | static_cast<uint32_t>(d);
                    o[0] = static_cast<uint8_t>(bits >> 16);
                    o[1] = static_cast<uint8_t>(bits >> 8);
                    o[2] = static_cast<uint8_t>(bits);
                    o += 3;
                    p += 4;
                    continue;
                }
            }
            const int8_t v = kValues[*p++];
            if (v >= 0) {
                if (padded_) return false;
                bits_ = bits_ << 6 | static_cast<uint32_t>(v);
                if (++count_ == 4) {
                    o[0] = static_cast<uint8_t>(bits_ >> 16);
                    o[1] = static_cast<uint8_t>(bits_ >> 8);
                    o[2] = static_cast<uint8_t>(bits_);
                    o += 3;
                    bits_ = 0;
                    count_ = 0;
                }
            } else if (v == kPadding) {
                padded_ = true;
            } else if (v != kSpace) {
                return false;
            }
        }
        out.resize(start + static_cast<size_t>(o - first));
        return true;
    }
    // The bytes of a last group of two or three characters.
    void finish(PropertyList::Data& out) {
        if (count_ == 2) out.push_back(static_cast<uint8_t>(bits_ >> 4));
        if (count_ == 3) {
            out.push_back(static_cast<uint8_t>(bits_ >> 10));
            out.push_back(static_cast<uint8_t>(bits_ >> 2));
        }
        bits_ = 0;
        count_ = 0;
    }

private:
    static constexpr int8_t kOther = -1, kSpace = -2, kPadding = -3;
    static constexpr std::array<int8_t, 256> kValues = [] {
        std::array<int8_t, 256> values{};
        values.fill(kOther);
        for (int i = 0; i < 26; ++i) {
            values['A' + i] = static_cast<int8_t>(i);
            values['a' + i] = static_cast<int8_t>(26 + i);
        }
        for (int i = 0; i < 10; ++i) values['0' + i] = static_cast<int8_t>(52 + i);
        values['+'] = 62;
        values['/'] = 63;
        values['='] = kPadding;
        for (char c : {' ', '\t', '\n', '\r'}) values[static_cast<unsigned char>(c)] = kSpace;
        return values;
    }();
    uint32_t bits_ = 0;
    int count_ = 0;
    bool padded_ = false;
};

// The XML form, through expat, under the property-list rules: a <plist> element (or a bare
// value) holding one value; <dict> alternates <key> and value; text only inside the text
// elements. Only XML's own entities and character references are expanded: a document that
// declares entities, or refers to one it does not declare, is refused, so nothing is ever
// fetched or grown from a definition.
class XMLReader {
public:
    XMLReader(size_t inputBytes, std::string& error) : budget_(inputBytes), error_(error) {}

    std::optional<PropertyList> read(std::string_view text, bool utf8) {
        text_ = text;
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
        // In pieces: expat copies what it is given into a buffer of its own, which stays small.
        XML_Status status = XML_STATUS_OK;
        for (size_t at = 0; status == XML_STATUS_OK;) {
            const size_t n = std::min(text.size() - at, kPieceBytes);
            const bool last = at + n == text.size();
            status = XML_Parse(parser, text.data() + at, static_cast<int>(n), last ? XML_TRUE : XML_FALSE);
            at += n;
            if (last) break;
        }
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
        PropertyList::Data data;  // a <data> element's bytes, decoded as its text arrives
        Base64Decoder base64;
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

    void tooLarge() { fail("property list too large for its size"); }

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
        stack_.push_back(Frame{*kind, {}, {}, {}, {}, {}, {}});
        if (holdsText(*kind)) reserveText(stack_.back());
    }

    // The text of an element is at most the bytes up to the next markup (references only shrink
    // it), so that much room, paid for, holds it whole unless a comment or a CDATA section breaks
    // it: one block, nothing copied as it grows. Data holds three bytes for four characters.
    void reserveText(Frame& frame) {
        const XML_Index tag = XML_GetCurrentByteIndex(parser_);
        if (tag < 0) return;
        const auto tagEnd = static_cast<size_t>(tag) + static_cast<size_t>(XML_GetCurrentByteCount(parser_));
        if (tagEnd >= text_.size()) return;
        const size_t markup = text_.find('<', tagEnd);
        const size_t length = (markup == std::string_view::npos ? text_.size() : markup) - tagEnd;
        if (frame.kind == Kind::data) reserve(frame.data, (length / 4 + 2) * 3);
        else reserve(frame.text, length);
    }
    // Room for `n` more bytes of a text or of data: at least twice the old room when it must grow,
    // which the budget pays for whole (the old block's bytes are charged again: a little more than
    // it costs). A text is charged as a string, which keeps a short one within itself.
    template <class Buffer>
    void reserve(Buffer& buffer, size_t n) {
        const size_t needed = buffer.size() + n;
        if (needed <= buffer.capacity()) return;
        const size_t room = std::max(needed, 2 * buffer.capacity());
        const bool paid = std::is_same_v<Buffer, std::string> ? budget_.text(room) : budget_.bytes(room);
        if (!paid) return tooLarge();
        buffer.reserve(room);
    }

    void text(std::string_view s) {
        if (!error_.empty() || stack_.empty()) return;
        Frame& top = stack_.back();
        if (top.kind == Kind::data) {
            reserve(top.data, s.size() / 4 * 3 + 3);
            if (!error_.empty()) return;
            if (!top.base64.add(s, top.data)) fail("malformed property list: bad <data>");
        } else if (holdsText(top.kind)) {
            reserve(top.text, s.size());
            if (!error_.empty()) return;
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
        case Kind::data:
            frame.base64.finish(frame.data);
            value = PropertyList(std::move(frame.data));
            break;
        case Kind::yes: value = PropertyList(true); break;
        case Kind::no: value = PropertyList(false); break;
        case Kind::array: value = PropertyList(std::move(frame.items)); break;
        case Kind::dict:
            if (frame.key) return fail("malformed property list: a key without a value");
            value = uidOrDictionary(std::move(frame.members));
            break;
        }
        if (stack_.empty()) {
            if (!budget_.values(1)) return tooLarge();
            root_ = std::move(value);
            return;
        }
        Frame& parent = stack_.back();
        if (parent.kind == Kind::dict) {
            if (!budget_.members(1)) return tooLarge();
            parent.members.insert_or_assign(std::move(*parent.key), std::move(value));
            parent.key.reset();
        } else {
            // A list grows into twice its room, which the budget pays for before it is reserved.
            PropertyList::Array& items = parent.items;
            if (items.size() == items.capacity()) {
                const size_t room = std::max<size_t>(1, 2 * items.capacity());
                if (!budget_.values(room - items.capacity())) return tooLarge();
                items.reserve(room);
            }
            items.push_back(std::move(value));
        }
    }

    // The XML form of a keyed archive's object reference: a dictionary whose one member is
    // "CF$UID" with a non-negative integer.
    static PropertyList uidOrDictionary(PropertyList::Dictionary members) {
        if (members.size() == 1 && members.begin()->first == "CF$UID") {
            if (auto n = members.begin()->second.unsignedIntegerValue()) return PropertyList(PropertyList::UID{*n});
        }
        return PropertyList(std::move(members));
    }

    static constexpr size_t kPieceBytes = 64 << 10;

    Budget budget_;
    std::string& error_;
    XML_Parser parser_ = nullptr;
    std::string_view text_;  // the whole document, as expat reads it
    std::vector<Frame> stack_;
    std::optional<PropertyList> root_;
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

}  // namespace

bool looksLikeXML(std::string_view data) {
    if (utf32ByteOrder(data) || utf16ByteOrder(data)) return true;
    size_t i = 0;
    if (data.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
    while (i < data.size() && isXMLSpace(data[i])) ++i;
    return i < data.size() && data[i] == '<';
}

// The document is read as UTF-8: UTF-32 or UTF-16 of either byte order, told by a byte order mark
// or, without one, by the zero bytes around the opening '<', is converted first (once), and UTF-8
// is read where it lies unless it holds ill-formed sequences, which are replaced in a copy. An
// 8-bit encoding other than UTF-8 that the declaration names is left to expat, which knows these.
std::optional<PropertyList> readXMLPropertyList(std::string_view data, std::string& error) {
    std::string converted;
    std::string_view text;
    bool utf8 = true;
    if (const auto order = utf32ByteOrder(data)) {
        const bool mark = data.starts_with(std::string_view("\0\0\xFE\xFF", 4)) ||
                          data.starts_with(std::string_view("\xFF\xFE\0\0", 4));
        converted = utf32ToUTF8(mark ? data.substr(4) : data, *order);
        text = converted;
    } else if (utf16ByteOrder(data)) {
        converted = decodedUnicodeText(data);
        text = converted;
    } else {
        text = data.starts_with("\xEF\xBB\xBF") ? data.substr(3) : data;
        const std::string encoding = declaredEncoding(text);
        if (encoding == "iso-8859-1" || encoding == "latin1" || encoding == "us-ascii" || encoding == "ascii") {
            utf8 = false;
        } else if (!isValidUTF8(text)) {
            converted = validUTF8(text);
            text = converted;
        }
    }
    return XMLReader(data.size(), error).read(text, utf8);
}

}  // namespace foundation::propertylist
