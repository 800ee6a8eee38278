/*
 * Checks that prefixOfGraphemeClusters keeps the first count user-perceived characters of UTF-8
 * text without cutting a combining sequence, a flag pair, a joined emoji sequence, a three-jamo
 * syllable or a CR LF pair; a count past the end gives the whole text.
 */
#include "platform/foundation/GraphemeClusters.h"

#include <gtest/gtest.h>

using namespace foundation;

TEST(GraphemeClustersTest, PrefixEndsBetweenTwoCharacters) {
    const std::string accented = "e\u0301";                            // e and a combining acute
    const std::string flag = "\U0001F1E9\U0001F1EA";                   // two regional indicators
    // Three people joined by zero-width joiners form one cluster.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    const std::string hangul = "\u1100\u1161\u11A8";                   // one syllable of three jamo
    struct Case {
        std::string text;
        size_t count;
        std::string prefix;
    } cases[] = {
        {"abc", 0, ""},
        {"abc", 2, "ab"},
        {"abc", 3, "abc"},
        {"abc", 10, "abc"},
        {accented + accented + "x", 1, accented},
        {accented + accented + "x", 2, accented + accented},
        {flag + flag, 1, flag},
        {family + "!", 1, family},
        {hangul + hangul, 1, hangul},
        {"a\r\nb", 2, "a\r\n"},
        {"\u00E9t\u00E9", 2, "\u00E9t"},  // precomposed: two bytes each
    };
    // For a\r\nb a count of 2 gives a and CR LF, since the pair counts as one.
    for (const auto& c : cases)
        EXPECT_EQ(prefixOfGraphemeClusters(c.text, c.count), c.prefix) << c.text << " / " << c.count;
}
