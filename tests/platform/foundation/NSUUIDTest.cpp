#include "platform/foundation/NSUUID.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

using foundation::NSUUID;

TEST(NSUUIDTest, RandomVersionFourInUpperCaseTextAndNeverRepeated) {
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string text = NSUUID::UUID().UUIDString();
        EXPECT_TRUE(std::regex_match(text, form)) << text;
        EXPECT_TRUE(seen.insert(text).second) << text;
    }
}
