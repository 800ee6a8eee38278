/*
 * Tests JSONSerialization's reading and writing on top of nlohmann::json. JSONObjectWithData takes
 * only top-level arrays and objects in valid UTF-8 within 512 levels of nesting, reporting failure
 * as an empty object plus a non-empty error. dataWithJSONObject refuses values it cannot write,
 * such as NaN or invalid text, while answerText writes them anyway, with replacement characters
 * and null. Unpaired surrogate escapes read as replacement characters, and a mutation test checks
 * that damaged input always yields an error or a value with valid texts that can be written back.
 */
#include "platform/foundation/JSONSerialization.h"

#include "platform/foundation/TextEncoding.h"
#include "tests/support/Mutations.h"

#include <gtest/gtest.h>

#include <vector>

using foundation::JSONSerialization;

TEST(JSONSerialization, ParsesArraysAndObjectsOnly) {
    struct Case { std::string text; bool ok; };
    // A bare number, string or null is refused, as is anything after a complete value; 600 levels
    // exceed the limit, while 100 are within it.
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
    // An integer too large for 64 bits is still accepted, while 1e400 overflows a double and is
    // refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        auto r = JSONSerialization::JSONObjectWithData(c.text);
        EXPECT_EQ(r.object.has_value(), c.ok);
        EXPECT_EQ(r.error.empty(), c.ok);
    }
    // A negative integer comes back equal to -3.
    EXPECT_EQ(JSONSerialization::JSONObjectWithData(R"({"a": -3})").object->at("a"), -3);
}

TEST(JSONSerialization, NestingIsAllowedUpToTheLimitAndRefusedOnePast) {
    // The limit the reader and writer promise: 512 levels of arrays and objects.
    constexpr int kLimit = 512;
    // depth opening brackets, then depth closing ones: 3 gives [[[]]].
    auto arrays = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    auto objects = [](int depth) {
        std::string text;
        // depth - 1 wrappers around an innermost {}: 3 gives {"a":{"a":{}}}.
        for (int i = 1; i < depth; ++i) text += R"({"a":)";
        return text + "{}" + std::string(depth - 1, '}');
    };
    auto value = [](int depth) {
        nlohmann::json v = nlohmann::json::array();
        // An array nested depth levels deep, starting from an empty one: 1 gives [] and 2 gives
        // [[]].
        for (int i = 1; i < depth; ++i) v = nlohmann::json::array({v});
        return v;
    };
    struct Case { const char* what; std::string text; int depth; bool ok; };
    const Case cases[] = {
        {"arrays at the limit", arrays(kLimit), kLimit, true},
        {"arrays one past", arrays(kLimit + 1), kLimit + 1, false},
        {"objects at the limit", objects(kLimit), kLimit, true},
        {"objects one past", objects(kLimit + 1), kLimit + 1, false},
        // Brackets inside a string are text, not nesting.
        {"at the limit with brackets in a string", "[\"[[{{\"," + arrays(kLimit - 1) + "]", kLimit, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = JSONSerialization::JSONObjectWithData(c.text);
        EXPECT_EQ(r.object.has_value(), c.ok) << r.error;
        if (!c.ok) {
            EXPECT_NE(r.error.find("nested too deeply"), std::string::npos) << r.error;
        }
        std::string error;
        // The writer must refuse a value one past the limit, just as the reader does.
        EXPECT_EQ(JSONSerialization::dataWithJSONObject(value(c.depth), false, &error).has_value(), c.ok) << error;
    }
}

TEST(JSONSerialization, Writing) {
    nlohmann::json v = {{"a", 1}, {"b", nullptr}};
    // Compact by default, with no spaces after colons or commas.
    EXPECT_EQ(JSONSerialization::dataWithJSONObject(v), R"({"a":1,"b":null})");
    // true asks for indentation of two spaces per level.
    EXPECT_EQ(JSONSerialization::dataWithJSONObject(nlohmann::json::array({1}), true), "[\n  1\n]");
    std::string error;
    // NaN has no JSON form, so writing fails with a reason; the same holds for a string with an
    // invalid byte.
    EXPECT_FALSE(JSONSerialization::dataWithJSONObject(nlohmann::json::array({std::nan("")}), false, &error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(JSONSerialization::dataWithJSONObject(nlohmann::json::array({"\xff"}), false, &error));
    EXPECT_FALSE(error.empty());
}

// Outside text that reached a value unchecked still gives an answer: each invalid byte shows as
// U+FFFD, in values and keys alike, at any depth, in either key order.
TEST(JSONSerialization, AnswersCarryInvalidTextAsReplacementCharacters) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case { const char* what; nlohmann::json value; std::string expected; };
    const Case cases[] = {
        {"value", {{"name", "Egg\xff"}}, R"({"name":"Egg)" + fffd + R"("})"},
        {"truncated sequence", {{"name", "\xc3"}}, R"({"name":")" + fffd + R"("})"},
        {"key", {{"k\xfe", 1}}, R"({"k)" + fffd + R"(":1})"},
        {"nested", {{"a", {nlohmann::json::array({"\xff\xfe"})}}}, R"({"a":[[")" + fffd + fffd + R"("]]})"},
        {"not a number", {{"x", std::nan("")}}, R"({"x":null})"},
        {"valid text", {{"name", "\xC3\xA9"}}, "{\"name\":\"\xC3\xA9\"}"},
    };
    for (const Case& c : cases) {
        // Both json and ordered_json must give the same text for these single-key values.
        EXPECT_EQ(JSONSerialization::answerText(c.value), c.expected) << c.what;
        nlohmann::ordered_json ordered = c.value;
        EXPECT_EQ(JSONSerialization::answerText(ordered), c.expected) << c.what;
    }
    // The second argument is the indent, two spaces here.
    EXPECT_EQ(JSONSerialization::answerText(nlohmann::json::array({"\xff"}), 2), "[\n  \"" + fffd + "\"\n]");
}

TEST(JSONSerialization, UnpairedSurrogateEscapesReadAsReplacementCharacters) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case { const char* what; std::string text; std::string expected; };
    const Case cases[] = {
        {"lone high surrogate", R"(["\ud800"])", fffd},
        {"lone low surrogate", R"(["a\uDC00b"])", "a" + fffd + "b"},
        {"high surrogate before a plain escape", R"(["\uD83D\u0041"])", fffd + "A"},
        {"high surrogate at the end of the text", R"(["x\uD83D"])", "x" + fffd},
        {"high surrogate before a plain character", R"(["\uD83Dz"])", fffd + "z"},
        {"two high surrogates, then a low one", R"(["\ud83d\ud83d\ude00"])", fffd + "\xF0\x9F\x98\x80"},
        {"a pair stays a pair", R"(["\uD83D\uDE00"])", "\xF0\x9F\x98\x80"},
        {"an escaped backslash before u is no escape", R"(["\\ud800"])", "\\ud800"},
        {"an escaped quote does not end the string", R"(["\"\ud800"])", "\"" + fffd},
        {"valid text is left alone", "[\"Caf\xC3\xA9 \\u00e9\"]", "Caf\xC3\xA9 \xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = JSONSerialization::JSONObjectWithData(c.text);
        // Every case parses; only the decoded string differs.
        ASSERT_TRUE(r) << r.error;
        EXPECT_EQ(r.object->at(0).get<std::string>(), c.expected);
        // The decoded result must also be writable, so no invalid text survived reading.
        EXPECT_TRUE(JSONSerialization::dataWithJSONObject(*r.object).has_value());
    }
    // Keys are texts too; outside strings an escape is no escape and the text stays unreadable.
    auto keyed = JSONSerialization::JSONObjectWithData(R"({"\udfff": 1, "n\ud800me": 2})");
    ASSERT_TRUE(keyed) << keyed.error;
    EXPECT_EQ(keyed.object->at(fffd), 1);
    EXPECT_EQ(keyed.object->at("n" + fffd + "me"), 2);
    EXPECT_FALSE(JSONSerialization::JSONObjectWithData(R"([\ud800])"));
}

namespace {

// Whether every string and key of a parsed value is valid UTF-8.
bool allTextsValid(const nlohmann::json& root) {
    // Walks with an explicit stack, so a value nested 512 levels deep uses heap rather than call
    // frames.
    std::vector<const nlohmann::json*> stack{&root};
    while (!stack.empty()) {
        const nlohmann::json* v = stack.back();
        stack.pop_back();
        // Object keys are checked as well as string values.
        if (v->is_string() && !foundation::isValidUTF8(v->get_ref<const std::string&>())) return false;
        if (v->is_object()) {
            for (auto it = v->begin(); it != v->end(); ++it) {
                if (!foundation::isValidUTF8(it.key())) return false;
                stack.push_back(&it.value());
            }
        } else if (v->is_array()) {
            for (const auto& child : *v) stack.push_back(&child);
        }
    }
    return true;
}

}  // namespace

// Damaged JSON never takes the process down: it reads as a value whose texts are valid and which
// can be written again, or as an error.
TEST(JSONSerialization, DamagedTextReadsAsAValueOrAnError) {
    const std::vector<std::string> seeds = {
        R"({"calories": 250, "carbohydrate": "12.5 g", "serving_description": "1 cup", "number_of_units": 1,)"
        R"( "measurement_description_few": "St\u00fcck", "serving_id": 12345678901234567890, "fat": null})",
        R"([{"calories": 1.5e2, "protein": -0.25, "measurement_description": "é\ud83d\ude00\n\t\"q\""},)"
        R"( {"order_id": 2, "metric_serving_unit": "g", "sugar": true}, [], {}])",
        R"({"widgets": [{"kind": "Food Widget", "family": "medium"}], "reloadRequestedAt": "2026-12-14T05:58:24Z"})",
    };
    size_t parsed = 0, refused = 0;
    for (size_t s = 0; s < seeds.size(); ++s) {
        // Mutations of each seed, passing s + 1 and 1000 to the helper, so each seed gets its own
        // set.
        for (const auto& text : testsupport::mutations(seeds[s], static_cast<uint32_t>(s + 1), 1000)) {
            auto r = JSONSerialization::JSONObjectWithData(text);
            if (!r) {
                // A refusal always carries a reason.
                EXPECT_FALSE(r.error.empty());
                ++refused;
                continue;
            }
            ++parsed;
            // Any value that parses must hold only valid UTF-8, since invalid bytes are either
            // refused or replaced.
            ASSERT_TRUE(allTextsValid(*r.object)) << text;
            auto written = JSONSerialization::dataWithJSONObject(*r.object);
            ASSERT_TRUE(written.has_value()) << text;
            // A replaced byte grows to three; numbers may be written longer ("1e2" as "100.0").
            EXPECT_LE(written->size(), 8 * text.size() + 64) << text;
        }
    }
    // The loop reaches both outcomes, or it tests less than it seems to.
    EXPECT_GT(parsed, 100u);
    EXPECT_GT(refused, 100u);
}
