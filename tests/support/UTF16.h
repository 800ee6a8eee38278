// UTF-8 text as UTF-16 or UTF-32 bytes, for tests that feed readers the other encodings that files
// come in.
// Written here by hand (not through the code under test) so that a fault in the readers' own
// conversion cannot hide itself.
#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

// The code point of valid UTF-8 at `i`, which moves past it.
inline uint32_t nextCodePoint(const std::string& text, size_t& i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1Fu) : n == 3 ? (c & 0x0Fu) : (c & 0x07u);
    for (size_t k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
    i += n;
    return cp;
}

// `text` must be valid UTF-8. With `mark`, a byte order mark comes first.
inline std::string utf16Bytes(const std::string& text, bool bigEndian, bool mark = true) {
    std::string out;
    auto unit = [&](uint32_t u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    };
    if (mark) unit(0xFEFF);
    for (size_t i = 0; i < text.size();) {
        const uint32_t cp = nextCodePoint(text, i);
        if (cp >= 0x10000) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return out;
}

// The same as UTF-32: four bytes for each code point.
inline std::string utf32Bytes(const std::string& text, bool bigEndian, bool mark = true) {
    std::string out;
    auto unit = [&](uint32_t u) {
        for (int k = 0; k < 4; ++k) {
            const int shift = bigEndian ? 24 - 8 * k : 8 * k;
            out += static_cast<char>((u >> shift) & 0xFF);
        }
    };
    if (mark) unit(0xFEFF);
    for (size_t i = 0; i < text.size();) unit(nextCodePoint(text, i));
    return out;
}

}  // namespace testsupport
