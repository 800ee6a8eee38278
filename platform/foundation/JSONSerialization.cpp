#include "platform/foundation/JSONSerialization.h"

#include "platform/foundation/TextEncoding.h"

#include <cmath>
#include <vector>

namespace foundation {

namespace {

// The code unit of a "\uXXXX" escape whose backslash is at `i`, or -1.
int escapedUnit(std::string_view text, size_t i) {
    if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return -1;
    int unit = 0;
    for (size_t k = i + 2; k < i + 6; ++k) {
        const int h = hexDigitValue(text[k]);
        if (h < 0) return -1;
        unit = unit * 16 + h;
    }
    return unit;
}

// Escapes of unpaired surrogates ("\ud800" alone) name no character; the parser would refuse the
// whole text for one of them. Each becomes the escape of U+FFFD, which has the same length, so the
// text keeps its shape. Nothing is copied when there is none.
void replaceUnpairedSurrogateEscapes(std::string_view& text, std::string& repaired) {
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!inString) {
            inString = c == '"';
            continue;
        }
        if (c == '"') {
            inString = false;
            continue;
        }
        if (c != '\\') continue;
        const int unit = escapedUnit(text, i);
        if (unit < 0xD800 || unit > 0xDFFF) {
            ++i;  // the escaped character; a code point escape's digits are plain characters
            continue;
        }
        if (unit <= 0xDBFF) {
            const int next = escapedUnit(text, i + 6);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                i += 11;  // a pair
                continue;
            }
        }
        if (repaired.empty()) {
            repaired.assign(text);
            text = repaired;
        }
        repaired.replace(i + 2, 4, "fffd");
        i += 5;
    }
}

bool allFinite(const nlohmann::json& root) {
    std::vector<const nlohmann::json*> stack{&root};
    while (!stack.empty()) {
        const nlohmann::json* v = stack.back();
        stack.pop_back();
        if (v->is_number_float() && !std::isfinite(v->get<double>())) return false;
        if (v->is_structured())
            for (const auto& child : *v) stack.push_back(&child);
    }
    return true;
}

int depthOf(const nlohmann::json& root) {
    int deepest = 0;
    std::vector<std::pair<const nlohmann::json*, int>> stack{{&root, 1}};
    while (!stack.empty()) {
        auto [v, d] = stack.back();
        stack.pop_back();
        if (!v->is_structured()) continue;
        deepest = std::max(deepest, d);
        for (const auto& child : *v) stack.push_back({&child, d + 1});
    }
    return deepest;
}

}  // namespace

bool JSONSerialization::nestingWithinLimit(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

JSONResult JSONSerialization::JSONObjectWithData(std::string_view data) {
    JSONResult result;
    // Ill-formed UTF-8 bytes fail the text, as the platform's parser has it; an unpaired surrogate
    // escape becomes U+FFFD instead, so that every string read is valid UTF-8 and can be written.
    std::string repaired;
    replaceUnpairedSurrogateEscapes(data, repaired);
    if (!nestingWithinLimit(data, maximumNestingDepth)) {
        result.error = "The data couldn't be read because it is nested too deeply.";
        return result;
    }
    try {
        nlohmann::json value = nlohmann::json::parse(data.begin(), data.end());
        if (!value.is_array() && !value.is_object()) {
            result.error = "JSON text did not start with array or object.";
            return result;
        }
        result.object = std::move(value);
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    return result;
}

std::optional<std::string> JSONSerialization::dataWithJSONObject(const nlohmann::json& value, bool pretty,
                                                                 std::string* error) {
    if (!allFinite(value)) {
        if (error) *error = "Invalid number value (infinite or NaN) in JSON write";
        return std::nullopt;
    }
    // Writing recurses once per level.
    if (depthOf(value) > maximumNestingDepth) {
        if (error) *error = "JSON value nested too deeply";
        return std::nullopt;
    }
    try {
        return value.dump(pretty ? 2 : -1);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

std::string JSONSerialization::answerText(const nlohmann::json& value, int indent) {
    return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string JSONSerialization::answerText(const nlohmann::ordered_json& value, int indent) {
    return value.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace foundation
