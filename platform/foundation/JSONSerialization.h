// JSON text to values and back (nlohmann::json), with the platform parser's rules: the top-level
// value must be an array or an object, the text must be valid UTF-8, nesting is limited. Every string
// read is valid UTF-8: an escaped unpaired surrogate ("\ud800") becomes U+FFFD.
// Errors come back as values; no exception leaves. Any thread.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace foundation {

struct JSONResult {
    std::optional<nlohmann::json> object;
    std::string error;  // the parser's description when there is no object
    explicit operator bool() const { return object.has_value(); }
};

class JSONSerialization {
public:
    static constexpr int maximumNestingDepth = 512;

    static JSONResult JSONObjectWithData(std::string_view data);
    // Whether no array or object of the text (outside its strings) lies deeper than `limit`: a
    // check before a recursive parse, which would otherwise exhaust the stack. Not a syntax check.
    static bool nestingWithinLimit(std::string_view text, int limit);
    // Compact text, or with line breaks and two-space indentation when `pretty`. Nothing (and an
    // error text) for values the format cannot hold: invalid UTF-8 or non-finite numbers.
    static std::optional<std::string> dataWithJSONObject(const nlohmann::json& value, bool pretty = false,
                                                         std::string* error = nullptr);

    // The text of an answer or of a file of this system, which must be written whatever the value
    // holds: a string that is not valid UTF-8 (outside text that reached the value unchecked) is
    // written with U+FFFD in place of each invalid byte, a non-finite number as null. Indented by
    // `indent` spaces, or compact when `indent` is negative. Never throws.
    static std::string answerText(const nlohmann::json& value, int indent = -1);
    static std::string answerText(const nlohmann::ordered_json& value, int indent = -1);
};

}  // namespace foundation
