#include "platform/foundation/JSONSerialization.h"

#include <gtest/gtest.h>

using foundation::JSONSerialization;

TEST(JSONSerialization, ParsesArraysAndObjectsOnly) {
    struct Case { std::string text; bool ok; };
    const Case cases[] = {
        {R"({"calories": 250, "name": "Egg"})", true},
        {"[1, 2.5, true, null]", true},
        {"  []  ", true},
        {"5", false},
        {"\"text\"", false},
        {"null", false},
        {"", false},
        {"{", false},
        {"{\"a\": 1,}", false},
        {"[1] [2]", false},
        {"{\"a\": \"\xff\xfe\"}", false},          // invalid UTF-8
        {"{\"a\": \"\xc3\"}", false},              // truncated UTF-8 sequence
        {std::string(100000, '['), false},         // far too deep
        {std::string(600, '[') + std::string(600, ']'), false},
        {std::string(100, '[') + std::string(100, ']'), true},
        {"[1e400]", false},                       // out of range for a double
        {"[123456789012345678901234567890, -1e300]", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        auto r = JSONSerialization::JSONObjectWithData(c.text);
        EXPECT_EQ(r.object.has_value(), c.ok);
        EXPECT_EQ(r.error.empty(), c.ok);
    }
    EXPECT_EQ(JSONSerialization::JSONObjectWithData(R"({"a": -3})").object->at("a"), -3);
}

TEST(JSONSerialization, Writing) {
    nlohmann::json v = {{"a", 1}, {"b", nullptr}};
    EXPECT_EQ(JSONSerialization::dataWithJSONObject(v), R"({"a":1,"b":null})");
    EXPECT_EQ(JSONSerialization::dataWithJSONObject(nlohmann::json::array({1}), true), "[\n  1\n]");
    std::string error;
    EXPECT_FALSE(JSONSerialization::dataWithJSONObject(nlohmann::json::array({std::nan("")}), false, &error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(JSONSerialization::dataWithJSONObject(nlohmann::json::array({"\xff"}), false, &error));
    EXPECT_FALSE(error.empty());
}
