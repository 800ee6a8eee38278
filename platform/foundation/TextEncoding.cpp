/*
 * Converts text between UTF-8, UTF-16 and UTF-32 using ICU's UTF macros. The UTF-16 and UTF-32
 * decoders write each code point through appendUTF8, which turns surrogates and values past
 * U+10FFFF into U+FFFD. forEachCharacter walks UTF-8 with U8_NEXT, which steps over a whole
 * ill-formed sequence at once and reports it as a negative value; validUTF8 and printableText
 * build on it. validUTF8 returns the bytes unchanged when isValidUTF8 finds nothing to replace.
 * decodedUnicodeText chooses UTF-16 when its byte-order test says so; otherwise it strips a UTF-8
 * mark and repairs the rest.
 */
#include "platform/foundation/TextEncoding.h"

#include <cstdio>
#include <cstring>

#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace foundation {

namespace {
constexpr UChar32 kReplacement = 0xFFFD;

// Calls `each(start, end, c)` for every character of the bytes in turn, with c < 0 for a sequence
// that is not UTF-8 (bytes [start, end) then hold it).
template <typename Each>
void forEachCharacter(std::string_view bytes, Each each) {
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    // U8_NEXT moves i past the character or past the whole ill-formed sequence. So [start, i) is
    // never empty and the loop always advances.
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        each(static_cast<size_t>(start), static_cast<size_t>(i), c);
    }
}
}  // namespace

void appendUTF8(std::string& out, uint32_t codePoint) {
    UChar32 c = static_cast<UChar32>(codePoint);
    // After the replacement only valid scalar values remain, which is what U8_APPEND_UNSAFE
    // expects. It writes at most U8_MAX_LENGTH (four) bytes.
    if (codePoint > 0x10FFFF || U_IS_SURROGATE(c)) c = kReplacement;
    char buf[U8_MAX_LENGTH];
    int32_t n = 0;
    U8_APPEND_UNSAFE(buf, n, c);
    out.append(buf, static_cast<size_t>(n));
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isValidUTF8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    for (int32_t i = 0; i < length;) {
        // ASCII, eight bytes at a time.
        uint64_t word;
        // memcpy reads the eight bytes without an aligned load. When no byte has its top bit set,
        // all eight are ASCII; otherwise the bytes are checked one character at a time.
        if (length - i >= 8 && (std::memcpy(&word, s + i, 8), (word & 0x8080808080808080u) == 0)) {
            i += 8;
            continue;
        }
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

std::string validUTF8(std::string_view bytes) {
    if (isValidUTF8(bytes)) return std::string(bytes);
    std::string out;
    // A one-byte ill-formed sequence becomes the three bytes of U+FFFD, so the output can outgrow
    // the input. The eight extra bytes cover a few such replacements before the string
    // reallocates.
    out.reserve(bytes.size() + 8);
    forEachCharacter(bytes, [&](size_t start, size_t end, UChar32 c) {
        if (c < 0) appendUTF8(out, kReplacement);
        else out.append(bytes.substr(start, end - start));
    });
    return out;
}

bool makeValidUTF8(std::string& text) {
    if (isValidUTF8(text)) return false;
    text = validUTF8(text);
    return true;
}

std::string utf16ToUTF8(const char16_t* units, size_t count) {
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count;) {
        UChar32 c;
        // U16_NEXT joins a valid surrogate pair and returns an unpaired surrogate as it is; that
        // surrogate is replaced here.
        U16_NEXT(units, i, count, c);
        appendUTF8(out, U_IS_SURROGATE(c) ? kReplacement : c);
    }
    return out;
}

std::string utf16ToUTF8(std::string_view bytes, ByteOrder order) {
    // There are bytes.size() / 2 units, so an odd last byte is never read. For example, big-endian
    // bytes 0x00 0x41 give the unit 0x0041.
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        const auto b0 = static_cast<uint8_t>(bytes[2 * i]);
        const auto b1 = static_cast<uint8_t>(bytes[2 * i + 1]);
        units[i] = order == ByteOrder::bigEndian ? static_cast<char16_t>(b0 << 8 | b1)
                                                 : static_cast<char16_t>(b1 << 8 | b0);
    }
    return utf16ToUTF8(units.data(), units.size());
}

std::optional<ByteOrder> utf16ByteOrder(std::string_view bytes) {
    if (bytes.size() < 2) return std::nullopt;
    const auto b0 = static_cast<uint8_t>(bytes[0]), b1 = static_cast<uint8_t>(bytes[1]);
    if (b0 == 0xFE && b1 == 0xFF) return ByteOrder::bigEndian;
    if (b0 == 0xFF && b1 == 0xFE) return ByteOrder::littleEndian;
    // Without a mark, ASCII text shows the order: 00 41 reads as big-endian and 41 00 as
    // little-endian. Two zero bytes, or two non-zero bytes, give nothing.
    if (b0 == 0 && b1 != 0) return ByteOrder::bigEndian;
    if (b0 != 0 && b1 == 0) return ByteOrder::littleEndian;
    return std::nullopt;
}

std::optional<ByteOrder> utf32ByteOrder(std::string_view bytes) {
    if (bytes.size() < 4) return std::nullopt;
    if (bytes.starts_with(std::string_view("\0\0\xFE\xFF", 4))) return ByteOrder::bigEndian;
    if (bytes.starts_with(std::string_view("\xFF\xFE\0\0", 4))) return ByteOrder::littleEndian;
    if (bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] != 0) return ByteOrder::bigEndian;
    if (bytes[0] != 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0) return ByteOrder::littleEndian;
    return std::nullopt;
}

std::string utf32ToUTF8(std::string_view bytes, ByteOrder order) {
    std::string out;
    out.reserve(bytes.size() / 4);
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t units = bytes.size() / 4;
    for (size_t i = 0; i < units; ++i, p += 4) {
        const uint32_t c = order == ByteOrder::bigEndian
                               ? uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]
                               : uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
        appendUTF8(out, c);
    }
    // One to three leftover bytes add a single U+FFFD after the decoded units.
    if (bytes.size() % 4 != 0) appendUTF8(out, static_cast<uint32_t>(kReplacement));
    return out;
}

std::string decodedUnicodeText(std::string_view bytes) {
    if (auto order = utf16ByteOrder(bytes)) {
        // A text detected from its zero bytes has no mark to drop. A text with a mark loses those
        // two bytes before decoding.
        const bool mark = bytes.starts_with("\xFE\xFF") || bytes.starts_with("\xFF\xFE");
        return utf16ToUTF8(mark ? bytes.substr(2) : bytes, *order);
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return validUTF8(bytes);
}

std::u16string utf8ToUTF16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) c = kReplacement;
        // A character past the BMP is written as a lead and trail surrogate pair.
        if (U_IS_BMP(c)) {
            out += static_cast<char16_t>(c);
        } else {
            out += static_cast<char16_t>(U16_LEAD(c));
            out += static_cast<char16_t>(U16_TRAIL(c));
        }
    }
    return out;
}

std::string printableText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    auto escape = [&out](const char* format, unsigned value) {
        char buf[8];
        std::snprintf(buf, sizeof buf, format, value);
        out += buf;
    };
    forEachCharacter(bytes, [&](size_t start, size_t end, UChar32 c) {
        if (c < 0) {
            // Each byte of the ill-formed sequence gets its own `\xNN`.
            for (size_t k = start; k < end; ++k) escape("\\x%02x", static_cast<uint8_t>(bytes[k]));
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            escape("\\x%02x", static_cast<unsigned>(c));
        } else if (c >= 0x80 && c < 0xA0) {
            escape("\\u%04x", static_cast<unsigned>(c));
        } else {
            out.append(bytes.substr(start, end - start));
        }
    });
    return out;
}

}  // namespace foundation
