#include "platform/foundation/JSONSerialization.h"

#include <cmath>
#include <vector>

namespace foundation {

namespace {

// The deepest nesting of arrays and objects outside strings; stops counting past the limit.
bool nestingWithinLimit(std::string_view text, int limit) {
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

JSONResult JSONSerialization::JSONObjectWithData(std::string_view data) {
    JSONResult result;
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

}  // namespace foundation
