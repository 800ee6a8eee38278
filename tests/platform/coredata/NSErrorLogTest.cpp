// An error logged the way the store's users log it ("Unresolved error %@, %@" with the error and
// its user info) is one printable line, whatever the user info holds.
#include "platform/coredata/NSError.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/TextEncoding.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(NSErrorLogTest, AnUnresolvedErrorIsOneLogLineOfPrintableText) {
    // shows is text each logged line must contain somewhere, while the checks below the search
    // apply to every case alike.
    struct Case { const char* what; std::vector<std::pair<std::string, std::string>> info; std::string shows; };
    const Case cases[] = {
        {"empty", {}, "Unresolved error Error Domain=NSCocoaErrorDomain Code=134080 "},
        {"path", {{"NSFilePath", "/c/Documents/Jusk.sqlite"}}, ", { NSFilePath = \"/c/Documents/Jusk.sqlite\"; }"},
        {"two entries", {{"reason", "locked"}, {"NSFilePath", "/c/J.sqlite"}},
         "{ NSFilePath = \"/c/J.sqlite\"; reason = locked; }"},
        {"line break", {{"reason", "one\ntwo"}}, "reason = \"one\\ntwo\";"},
        {"terminal codes", {{"NSFilePath", "/c/\x1b[2J/J.sqlite"}}, "/c/\\x1b[2J/J.sqlite"},
        {"invalid bytes", {{"NSFilePath", "/c/J\xff.sqlite"}}, "/c/J\xEF\xBF\xBD.sqlite"},
    };
    for (const Case& c : cases) {
        coredata::NSErrorUserInfo info;
        for (const auto& [key, value] : c.info) info.set(key, value);
        const coredata::NSError error(coredata::NSCocoaErrorDomain, coredata::NSPersistentStoreOpenError, info);
        foundation::LogCapture log;
        // The error's description and its user info's description fill the two %@ placeholders in
        // that order.
        foundation::NSLog("Unresolved error %@, %@", error.description(), error.userInfo().description());
        const auto lines = log.lines();
        // One call must give exactly one line: a line break inside a value must not split the
        // entry.
        ASSERT_EQ(lines.size(), 1u) << c.what;
        const std::string& line = lines[0];
        EXPECT_EQ(line.rfind("Unresolved error ", 0), 0u) << line;
        EXPECT_NE(line.find(c.shows), std::string::npos) << c.what << ": " << line;
        // The invalid bytes case expects its bad byte replaced, so the whole line stays valid
        // UTF-8.
        EXPECT_TRUE(foundation::isValidUTF8(line)) << line;
        EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char ch) {
            // The cast matters because char may be signed, and bytes at or above 0x80 would
            // otherwise compare as negative and count as control bytes; the terminal codes case
            // expects its control byte written out as text.
            return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f;
        })) << c.what << ": " << line;
    }
}

}  // namespace
