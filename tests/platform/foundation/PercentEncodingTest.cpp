// Percent-encoding against an allowed set: what passes, what is encoded and how.
#include "platform/foundation/PercentEncoding.h"

#include <gtest/gtest.h>

#include <string>

using foundation::stringByAddingPercentEncodingWithAllowedCharacters;
using foundation::URLUnreservedCharacterSet;

TEST(PercentEncoding, UnreservedSetKeepsOneSegment) {
    struct Case { std::string text, encoded; };
    const Case cases[] = {
        {"", ""},
        {"3F2504E0-4F89-11D3-9A0C-0305E82C3301", "3F2504E0-4F89-11D3-9A0C-0305E82C3301"},
        {"a.b_c~d", "a.b_c~d"},
        {"x&y=1#f?q/../z", "x%26y%3D1%23f%3Fq%2F..%2Fz"},
        {"R B", "R%20B"},
        {"100%", "100%25"},
        {"caf\xC3\xA9", "caf%C3%A9"},           // UTF-8, byte by byte, upper-case hex
        {"\xF0\x9F\xA5\x91", "%F0%9F%A5%91"},   // a four-byte character
        {std::string("a\0b", 3), "a%00b"},
        {"\x7F\x01", "%7F%01"},
        {":@!$'()*+,;[]", "%3A%40%21%24%27%28%29%2A%2B%2C%3B%5B%5D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoded);
        EXPECT_EQ(stringByAddingPercentEncodingWithAllowedCharacters(c.text, URLUnreservedCharacterSet), c.encoded);
    }
}

TEST(PercentEncoding, EveryByteOutsideTheSetIsEncoded) {
    for (int b = 0; b < 256; ++b) {
        std::string text(1, static_cast<char>(b));
        std::string encoded = stringByAddingPercentEncodingWithAllowedCharacters(text, URLUnreservedCharacterSet);
        bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
                          b == '.' || b == '_' || b == '~';
        if (unreserved) {
            EXPECT_EQ(encoded, text) << b;
        } else {
            ASSERT_EQ(encoded.size(), 3u) << b;
            EXPECT_EQ(encoded[0], '%');
            EXPECT_EQ(std::stoi(encoded.substr(1), nullptr, 16), b);
            EXPECT_EQ(encoded.find_first_not_of("0123456789ABCDEF", 1), std::string::npos) << b;  // upper case
        }
    }
}

TEST(PercentEncoding, OnlyTheGivenCharactersPass) {
    EXPECT_EQ(stringByAddingPercentEncodingWithAllowedCharacters("a/b c", "ab/"), "a/b%20%63");
    EXPECT_EQ(stringByAddingPercentEncodingWithAllowedCharacters("abc", ""), "%61%62%63");
}
