#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"

#include <gtest/gtest.h>

using namespace foundation;

TEST(NSString, StringWithFormat) {
    struct Case { const char* format; std::vector<FormatArg> args; const char* expected; };
    const Case cases[] = {
        {"%@, %@", {"Tomorrow", "December 15"}, "Tomorrow, December 15"},
        {"%d %i %ld %lld", {1, -2, 3L, 4LL}, "1 -2 3 4"},
        {"%u", {7u}, "7"},
        {"%g|%f|%.1f|%.0f|%e", {2.5, 2.5, 2.25, 2.5, 1500.0}, "2.5|2.500000|2.2|2|1.500000e+03"},
        {"%2$@ %1$@", {"world", "hello"}, "hello world"},
        {"%1$@%%", {"50"}, "50%"},
        {"%@", {NSNumber::withDouble(12.5)}, "12.5"},
        {"%@", {NSNumber::withInteger(250)}, "250"},
        {"%@", {NSNumber()}, "(null)"},
        {"%@", {std::optional<std::string>()}, "(null)"},
        {"%@", {NSDate(0)}, "2001-01-01 00:00:00 +0000"},
        {"%d", {3.9}, "3"},
        {"%.2f", {7}, "7.00"},
        {"%02d:%02d", {5, 7}, "05:07"},
        {"%-4@|", {"ab"}, "ab  |"},
        {"%@ and %@", {"one"}, "one and "},   // a missing argument prints nothing
        {"100%", {}, "100%"},
        {"%k", {}, "%k"},
        {"%c%C", {0xE9, 0x20AC}, "\xC3\xA9\xE2\x82\xAC"},         // characters by code, as UTF-8
        {"%.2@|%.3@", {"Zo\xC3\xAB", "Zo\xC3\xAB"}, "Zo|Zo\xC3\xAB"},  // a precision counts characters
        {"%D %U %O", {-5, 7u, 8}, "-5 7 10"},
        {"%'d", {1234567}, "1234567"},
        {"%5$@|%0$@", {"a"}, "|"},
        {"%#@x", {1}, "%#@x"},                            // an unclosed plural slot is plain text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(stringWithFormat(c.format, c.args), c.expected);
    }
    EXPECT_EQ(stringWithFormat("%@ has %d g", std::string("Egg"), 6), "Egg has 6 g");
}

TEST(NSLog, CaptureCollectsFormattedLines) {
    LogCapture capture;
    NSLog("JSON parsing error: %@", "unexpected end");
    NSLog("plain");
    {
        LogCapture inner;
        NSLog("inner %d", 1);
        EXPECT_EQ(inner.lines(), std::vector<std::string>{"inner 1"});
    }
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"JSON parsing error: unexpected end", "plain"}));
}
