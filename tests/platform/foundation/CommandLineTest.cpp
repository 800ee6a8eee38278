/*
 * Runs readCommandLine over tables of argument lists with two known options. On success it
 * compares the split into positional arguments and option values; on refusal it checks how the
 * error text begins.
 */
#include "platform/foundation/CommandLine.h"

#include <gtest/gtest.h>

using namespace foundation;

namespace {

// The only option names accepted in these tests; any other argument starting with "--" is refused.
const std::set<std::string> kOptions = {"--kind", "--out"};

TEST(CommandLineTest, ReadsOptionsInEitherFormAndPositionalArgumentsAnywhere) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> positional;
        std::map<std::string, std::string> options;
    };
    // After a bare option, the next argument is its value whatever it looks like, even "-1" or
    // "--kind". With "=", the value is everything after the first "=", so "--out=/tmp/a=b" gives
    // "/tmp/a=b" and "--kind=" gives an empty value. A lone "-" is positional.
    const Case cases[] = {
        {{}, {}, {}},
        {{"render", "--kind", "Food Widget", "--out=/tmp/a=b"}, {"render"}, {{"--kind", "Food Widget"}, {"--out", "/tmp/a=b"}}},
        {{"--kind", "-1", "view.json", "-"}, {"view.json", "-"}, {{"--kind", "-1"}}},
        {{"--kind=", "a", "b"}, {"a", "b"}, {{"--kind", ""}}},
        {{"--out", "--kind"}, {}, {{"--out", "--kind"}}},
        {{"Crème", "--kind", "🍮"}, {"Crème"}, {{"--kind", "🍮"}}},
    };
    for (const Case& c : cases) {
        std::string error;
        auto line = readCommandLine(c.arguments, kOptions, error);
        ASSERT_TRUE(line) << error;
        EXPECT_EQ(line->positional, c.positional);
        EXPECT_EQ(line->options, c.options);
    }
}

TEST(CommandLineTest, RefusesEveryBrokenRuleNamingTheOption) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // Repeats are refused whichever form each use takes; "-k" and "--" count as unknown options;
    // values, option names and positional arguments must all be UTF-8, and positions in the
    // message count from 1.
    const Case cases[] = {
        {{"--kind", "a", "--kind", "a"}, "--kind: given twice"},
        {{"--kind=a", "--kind", "b"}, "--kind: given twice"},
        {{"--kind"}, "--kind: missing value"},
        {{"--frobnicate", "1"}, "unknown option \"--frobnicate\""},
        {{"-k", "1"}, "unknown option \"-k\""},
        {{"--", "x"}, "unknown option \"--\""},
        {{"--kind", "bad\xff"}, "--kind: not UTF-8 text"},
        {{"--out=\xc3"}, "--out: not UTF-8 text"},
        {{"--\xff", "x"}, "unknown option"},
        {{"x", "\xfe"}, "argument 2 is not UTF-8 text"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(readCommandLine(c.arguments, kOptions, error)) << c.message;
        // rfind with position 0 tests for a prefix, so "unknown option" matches whatever name the
        // message adds after it.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

}  // namespace
