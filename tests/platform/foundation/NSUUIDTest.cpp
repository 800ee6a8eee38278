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

TEST(NSUUIDTest, TextsAndBytesNameTheSameIdentifier) {
    struct Case { const char* text; const char* canonical; };
    const Case cases[] = {
        {"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
        {"e621e1f8-c36c-495a-93fc-0c247a3e6e5f", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
        {"00000000-0000-0000-0000-000000000000", "00000000-0000-0000-0000-000000000000"},
        {"E621E1F8C36C495A93FC0C247A3E6E5F", nullptr},      // no dashes
        {"E621E1F8-C36C-495A-93FC-0C247A3E6E5", nullptr},   // one digit short
        {"E621E1F8-C36C-495A-93FC-0C247A3E6E5FF", nullptr}, // one too many
        {"E621E1F8-C36C-495A-93FC+0C247A3E6E5F", nullptr},  // another separator
        {"G621E1F8-C36C-495A-93FC-0C247A3E6E5F", nullptr},  // not a hexadecimal digit
        {"{E621E1F8-C36C-495A-93FC-0C247A3E6E5}", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto id = NSUUID::fromString(c.text);
        ASSERT_EQ(id.has_value(), c.canonical != nullptr);
        if (!id) continue;
        EXPECT_EQ(id->UUIDString(), c.canonical);
        EXPECT_EQ(NSUUID::fromBytes(id->bytes().data(), 16)->UUIDString(), c.canonical);
    }
    const uint8_t bytes[17] = {0xE6, 0x21, 0xE1, 0xF8, 0xC3, 0x6C, 0x49, 0x5A, 0x93, 0xFC, 0x0C, 0x24, 0x7A, 0x3E, 0x6E, 0x5F, 0};
    EXPECT_EQ(NSUUID::fromBytes(bytes, 16)->UUIDString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_FALSE(NSUUID::fromBytes(bytes, 15));
    EXPECT_FALSE(NSUUID::fromBytes(bytes, 17));
}
