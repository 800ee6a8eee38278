#include "platform/foundation/TextEncoding.h"

#include <gtest/gtest.h>

using namespace foundation;

TEST(TextEncodingTest, IllFormedUTF8BecomesReplacementCharacters) {
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {"Crème brûlée 🍮", "Crème brûlée 🍮"},
        {"\xE2\x9C", r},                        // truncated three-byte sequence
        {"a\x80z", "a" + r + "z"},             // stray continuation byte
        {"\xC0\xAF", r + r},                   // overlong form of '/'
        {"\xED\xA0\x80", r + r + r},           // an encoded surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},   // past U+10FFFF
        {"\xFF", r},
        {std::string("nul\0in", 6), std::string("nul\0in", 6)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(validUTF8(c.in), c.out) << c.in;
        EXPECT_EQ(isValidUTF8(c.in), c.in == c.out) << c.in;
        EXPECT_TRUE(isValidUTF8(validUTF8(c.in)));
        // Into UTF-16 by the same rule: the units read back as the repaired text.
        const std::u16string units = utf8ToUTF16(c.in);
        EXPECT_EQ(utf16ToUTF8(units.data(), units.size()), c.out) << c.in;
    }
}

// What reaches a terminal or a log stays on one line and cannot drive the terminal: control
// characters and invalid bytes come out as escapes, printable text as it is.
TEST(TextEncodingTest, PrintableTextEscapesControlsAndInvalidBytes) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"Crème brûlée 🍮 \\ \"x\"", "Crème brûlée 🍮 \\ \"x\""},
        {"two\nlines\r\n", "two\\nlines\\r\\n"},
        {"tab\there", "tab\\there"},
        {"\x1b[2J\x07", "\\x1b[2J\\x07"},
        {std::string("nul\0in\x7f", 7), "nul\\x00in\\x7f"},
        {"c1 \xC2\x9B" "31m", "c1 \\u009b31m"},
        {"bad \xFF\xFE", "bad \\xff\\xfe"},
        {"cut \xE2\x9C", "cut \\xe2\\x9c"},
        {"\xC0\xAF", "\\xc0\\xaf"},
    };
    for (const auto& c : cases) EXPECT_EQ(printableText(c.in), c.out) << c.out;
}

TEST(TextEncodingTest, UTF16InEitherOrderWithUnpairedSurrogatesReplaced) {
    const std::string r = "\xEF\xBF\xBD";
    // "é😀" then a lone high surrogate, then "x", then a lone low surrogate.
    const char16_t units[] = {0x00E9, 0xD83D, 0xDE00, 0xD800, u'x', 0xDC00};
    EXPECT_EQ(utf16ToUTF8(units, 6), "é😀" + r + "x" + r);
    const std::string big("\x00\xE9\xD8\x3D\xDE\x00\xD8\x00\x00x\xDC\x00\x00", 13);  // odd last byte dropped
    EXPECT_EQ(utf16ToUTF8(big, ByteOrder::bigEndian), "é😀" + r + "x" + r);
    const std::string little("\xE9\x00\x3D\xD8\x00\xDE", 6);
    EXPECT_EQ(utf16ToUTF8(little, ByteOrder::littleEndian), "é😀");
}

TEST(TextEncodingTest, AppendUTF8RefusesSurrogatesAndValuesPastUnicode) {
    std::string out;
    for (uint32_t cp : {0x41u, 0x3A9u, 0x20ACu, 0x1F600u, 0xD800u, 0x110000u}) appendUTF8(out, cp);
    EXPECT_EQ(out, "AΩ€😀\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(TextEncodingTest, TextFilesAreReadInTheEncodingTheirFirstBytesTell) {
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        const char* what;
        std::string bytes, text;
    } cases[] = {
        {"UTF-16 big-endian with its mark", std::string("\xFE\xFF\x00h\x00\xE9", 6), "hé"},
        {"UTF-16 little-endian with its mark", std::string("\xFF\xFEh\x00\xE9\x00", 6), "hé"},
        {"UTF-16 big-endian told by a zero byte", std::string("\x00h\x00i", 4), "hi"},
        {"UTF-16 little-endian told by a zero byte", std::string("h\x00i\x00", 4), "hi"},
        {"UTF-8 with its mark", "\xEF\xBB\xBFh\xC3\xA9", "hé"},
        {"UTF-8 with a bad byte", "h\xFFi", "h" + r + "i"},
        {"one byte", "h", "h"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodedUnicodeText(c.bytes), c.text) << c.what;
    }
    EXPECT_FALSE(utf16ByteOrder(std::string("\x00\x00", 2)));
    EXPECT_FALSE(utf16ByteOrder("ab"));
}
