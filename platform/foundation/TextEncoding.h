// Text as it enters the system from files and stores: everything past this point is valid UTF-8.
// One rule for bad input everywhere: an ill-formed sequence (a stray continuation byte, a truncated or
// overlong sequence, an encoded surrogate, a value past U+10FFFF) and an unpaired UTF-16 surrogate
// each become one U+FFFD. Plain functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// Appends the UTF-8 form of a code point; surrogates and values past U+10FFFF append U+FFFD.
void appendUTF8(std::string& out, uint32_t codePoint);

// True when the bytes are well-formed UTF-8.
bool isValidUTF8(std::string_view bytes);

// The text with every ill-formed sequence replaced by U+FFFD (the text itself when it is valid).
std::string validUTF8(std::string_view bytes);
// In place; returns whether anything was replaced.
bool makeValidUTF8(std::string& text);

// The value of a hexadecimal digit (either case), or -1 for any other character.
int hexDigitValue(char c);

enum class ByteOrder { bigEndian, littleEndian };

// UTF-16 code units in bytes of the given order to UTF-8. An odd trailing byte is dropped.
std::string utf16ToUTF8(std::string_view bytes, ByteOrder order);
// The same from code units already in memory.
std::string utf16ToUTF8(const char16_t* units, size_t count);

// The UTF-16 byte order that the first two bytes of a text tell: a byte order mark, or, without
// one, a zero byte beside a non-zero one (UTF-8 text never starts with a zero byte). Nothing: not
// UTF-16.
std::optional<ByteOrder> utf16ByteOrder(std::string_view bytes);
// The UTF-32 byte order that the first four bytes of a text tell: a byte order mark, or, without
// one, three zero bytes beside a non-zero one. Nothing: not UTF-32. Ask before utf16ByteOrder,
// which takes the little-endian mark for its own.
std::optional<ByteOrder> utf32ByteOrder(std::string_view bytes);
// UTF-32 code units in bytes of the given order to UTF-8. A unit past U+10FFFF, a surrogate and
// trailing bytes too few for a unit each become U+FFFD.
std::string utf32ToUTF8(std::string_view bytes, ByteOrder order);

// A text file's bytes as UTF-8: UTF-16 when utf16ByteOrder finds it (the mark dropped), else UTF-8
// (its mark dropped), ill-formed sequences replaced either way.
std::string decodedUnicodeText(std::string_view bytes);

// UTF-8 to UTF-16 code units, each ill-formed sequence one U+FFFD (as validUTF8 would replace it).
std::u16string utf8ToUTF16(std::string_view bytes);

// The text as it may be shown on one line of a terminal or a log: line breaks and tabs as "\n",
// "\r", "\t", other control characters as "\xNN" (C0 and DEL) or "\uNNNN" (C1), and each byte
// of an ill-formed sequence as "\xNN"; everything else as it is.
std::string printableText(std::string_view bytes);

}  // namespace foundation
