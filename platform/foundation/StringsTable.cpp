/*
 * Builds string tables from file bytes. A ".strings" file whose raw bytes start as a binary
 * property list, or whose decoded text starts as XML, goes to the property list reader, and only
 * the text values of its top-level dictionary are kept. Any other ".strings" file is decoded to
 * UTF-8 and handed to TextParser, which stores pairs in order until the first thing it cannot
 * read. A ".stringsdict" file must be a property list dictionary. Each of its entries becomes
 * either the widest text of a width rule or an encoded plural format; an entry that neither
 * reading accepts is logged and left out.
 */
#include "platform/foundation/StringsTable.h"

#include "platform/foundation/FileContents.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StringsDict.h"
#include "platform/foundation/TextEncoding.h"

#include <cstdint>
#include <optional>

namespace foundation {

namespace {

// The platform's text form of a table: `"key" = "value";` pairs (a bare `"key";` maps the key to
// itself), C and C++ comments, quoted strings with backslash escapes, or unquoted words.
class TextParser {
public:
    explicit TextParser(std::string_view text) : s_(text) {}

    // Reads pairs into `out` until the end of the text, a closing brace (when the text opened with
    // one), or the first token that does not fit. Pairs stored before that point stay in `out`,
    // and a later duplicate key replaces the earlier one. For example, `"a" = "b"; "c";` stores
    // a→b and c→c.
    void parse(std::map<std::string, std::string>& out) {
        skipSpace();
        // The pairs may be wrapped in braces. The closing brace then ends the table, and anything
        // after it is ignored.
        bool braced = peek() == '{';
        if (braced) {
            ++i_;
        }
        // ok_ turns false on an unterminated comment or string, and reading stops with what was
        // stored so far.
        while (ok_) {
            skipSpace();
            if (!ok_ || atEnd()) return;
            if (braced && peek() == '}') return;
            std::optional<std::string> key = string();
            if (!key) return;
            skipSpace();
            if (peek() == ';') {
                ++i_;
                out[*key] = *key;
                continue;
            }
            if (peek() != '=') return;
            ++i_;
            skipSpace();
            std::optional<std::string> value = string();
            if (!value) return;
            skipSpace();
            // A pair without its closing semicolon is not stored, and reading stops there.
            if (peek() != ';') return;
            ++i_;
            out[std::move(*key)] = std::move(*value);
        }
    }

private:
    bool atEnd() const { return i_ >= s_.size(); }
    char peek() const { return atEnd() ? '\0' : s_[i_]; }

    void skipSpace() {
        while (!atEnd()) {
            char c = s_[i_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                ++i_;
            } else if (s_.substr(i_, 2) == "/*") {
                size_t end = s_.find("*/", i_ + 2);
                if (end == std::string_view::npos) {
                    ok_ = false;
                    return;
                }
                i_ = end + 2;
            } else if (s_.substr(i_, 2) == "//") {
                size_t end = s_.find('\n', i_);
                i_ = end == std::string_view::npos ? s_.size() : end + 1;
            } else {
                return;
            }
        }
    }

    static bool isWordChar(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '$' || c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
    }

    // Reads a quoted string with its escapes, or else a run of word characters. It gives nothing
    // when neither starts here, so a key with a space in it, such as `"a b"`, must be quoted.
    std::optional<std::string> string() {
        if (peek() != '"') {
            size_t start = i_;
            while (!atEnd() && isWordChar(s_[i_])) ++i_;
            if (i_ == start) return std::nullopt;
            return std::string(s_.substr(start, i_ - start));
        }
        ++i_;
        std::string out;
        // A high surrogate from a `\U` escape is held back. A following low-surrogate escape joins
        // it into one code point: `\UD83D\UDE00` gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        // The closing quote, a plain character or another escape turns the held surrogate into
        // U+FFFD.
        uint32_t pendingHigh = 0;
        while (!atEnd()) {
            char c = s_[i_++];
            if (c == '"') {
                if (pendingHigh) appendUTF8(out, 0xFFFD);
                return out;
            }
            if (c != '\\') {
                if (pendingHigh) {
                    appendUTF8(out, 0xFFFD);
                    pendingHigh = 0;
                }
                out += c;
                continue;
            }
            // A backslash as the last byte leaves the string unterminated.
            if (atEnd()) break;
            char e = s_[i_++];
            if (e == 'U' || e == 'u') {
                uint32_t cp = 0;
                int digits = 0;
                while (digits < 4 && !atEnd() && hexDigitValue(s_[i_]) >= 0) {
                    cp = cp * 16 + static_cast<uint32_t>(hexDigitValue(s_[i_++]));
                    ++digits;
                }
                if (digits == 0) {
                    out += e;
                } else if (cp >= 0xD800 && cp <= 0xDBFF) {
                    pendingHigh = cp;
                } else if (cp >= 0xDC00 && cp <= 0xDFFF && pendingHigh) {
                    appendUTF8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (cp - 0xDC00));
                    pendingHigh = 0;
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    appendUTF8(out, 0xFFFD);
                } else {
                    appendUTF8(out, cp);
                }
                continue;
            }
            if (pendingHigh) {
                appendUTF8(out, 0xFFFD);
                pendingHigh = 0;
            }
            switch (e) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'a': out += '\a'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'v': out += '\v'; break;
                default:
                    // One to three octal digits give a value, masked to 0..255 and appended as
                    // that code point. So `\101` is 65 ('A'), and `\777` (511) becomes 255.
                    if (e >= '0' && e <= '7') {
                        uint32_t v = static_cast<uint32_t>(e - '0');
                        for (int k = 0; k < 2 && !atEnd() && s_[i_] >= '0' && s_[i_] <= '7'; ++k) {
                            v = v * 8 + static_cast<uint32_t>(s_[i_++] - '0');
                        }
                        appendUTF8(out, v & 0xFF);
                    } else {
                        out += e;  // \" \' \\ and any other character stand for themselves
                    }
            }
        }
        ok_ = false;  // unterminated string
        return std::nullopt;
    }

    std::string_view s_;
    size_t i_ = 0;
    bool ok_ = true;
};

// XML begins like this whatever its encoding, once it is decoded.
bool looksLikeXMLPropertyList(std::string_view text) {
    return text.starts_with("<?xml") || text.starts_with("<plist") || text.starts_with("<!DOCTYPE");
}

// A missing or refused table reads as no bytes, which parses as an empty table. 8 MiB is far above
// any table of ours (the largest is a few tens of kilobytes).
std::string readFile(const std::filesystem::path& path) {
    constexpr size_t kMaxTableBytes = 8u << 20;
    return readRegularFile(path, kMaxTableBytes).bytes.value_or(std::string());
}

}  // namespace

StringsTable StringsTable::fromStringsData(std::string_view bytes) {
    StringsTable table;
    // A binary property list is recognized from its raw bytes. Other bytes are decoded first, so
    // an XML list stored in UTF-16 is recognized by its decoded opening.
    const std::string text = bytes.starts_with("bplist") ? std::string() : decodedUnicodeText(bytes);
    if (bytes.starts_with("bplist") || looksLikeXMLPropertyList(text)) {
        // The property list reader is given the raw bytes. A list that fails to parse or is not a
        // dictionary gives an empty table; it is not read again as the text form.
        auto plist = PropertyListSerialization::propertyListWithData(bytes);
        if (plist && plist.value->isDictionary()) {
            for (const auto& [key, value] : plist.value->asDictionary()) {
                // Values that are not texts are dropped.
                if (value.isString()) table.entries_[key] = value.asString();
            }
        }
        return table;
    }
    TextParser(text).parse(table.entries_);
    return table;
}

StringsTable StringsTable::fromStringsDictData(std::string_view bytes, std::string_view language,
                                              std::string_view source) {
    StringsTable table;
    const std::string file = source.empty() ? std::string("(a strings dictionary)") : std::string(source);
    auto plist = PropertyListSerialization::propertyListWithData(bytes);
    if (!plist || !plist.value->isDictionary()) {
        // Empty bytes, as from a missing file, give an empty table with no log line.
        if (!bytes.empty()) NSLog("%@ is not read: %@", file, plist ? std::string("it is not a dictionary of entries") : plist.error);
        return table;
    }
    // An entry that cannot be read as the platform reads it is left out, so that its lookup
    // gives the key, and said in the log: never a text that looks right and is not.
    auto refuse = [&](const std::string& key, const std::string& why) {
        NSLog("%@: the entry \"%@\" is not read: %@", file, key, why);
    };
    for (const auto& [key, value] : plist.value->asDictionary()) {
        std::string why;
        // The width reading runs first. It gives the text, or a reason when the entry has a width
        // rule that cannot be read. An empty reason means the entry has no width rule, and only
        // then is the entry read as a plural format.
        if (auto text = widestVariant(value, &why)) {
            table.entries_[key] = std::move(*text);
        } else if (!why.empty()) {
            refuse(key, why);
        } else if (auto format = PluralFormat::fromStringsDictEntry(value, language, &why)) {
            // The plural entry is stored as its encoded text. A lookup returns it like any other
            // format.
            table.entries_[key] = format->encoded();
        } else {
            refuse(key, why);
        }
    }
    return table;
}

StringsTable StringsTable::fromStringsFile(const std::filesystem::path& path) {
    return fromStringsData(readFile(path));
}

StringsTable StringsTable::fromStringsDictFile(const std::filesystem::path& path, std::string_view language) {
    return fromStringsDictData(readFile(path), language, path.string());
}

const std::string* StringsTable::textForKey(const std::string& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

void StringsTable::addEntries(const StringsTable& other) {
    for (const auto& [key, value] : other.entries_) entries_[key] = value;
}

}  // namespace foundation
