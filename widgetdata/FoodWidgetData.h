// The food widget's content: the recent and favourite rows and the text shown when a list is
// empty. Plain values made by WidgetDataStore for one provider call. Any thread.
#pragma once

#include "platform/foundation/JSONSerialization.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A URL is kept as its text. A text is a URL when it has a scheme ("letter *(letter / digit /
// "+" / "-" / ".") ":") and every other character is one a URL may carry unescaped, or a "%"
// with two hex digits; anything else (a blank, a quote, a non-ASCII byte) is not a URL.
std::optional<std::string> urlWithString(std::string_view text);

// The deep link into the host app that a row opens when none is given.
std::string defaultWidgetFoodURL();

struct WidgetFood {
    std::string name;
    std::string info;
    bool isOverGoal = false;
    bool isRecipe = false;
    bool isMyRecipe = false;
    std::string addingURL = defaultWidgetFoodURL();

    bool operator==(const WidgetFood&) const = default;
};

struct FoodWidgetData {
    std::vector<WidgetFood> recentFoods;
    std::vector<WidgetFood> favoriteFoods;
    std::optional<std::string> emojiPlaceholder;

    bool operator==(const FoodWidgetData&) const = default;
};

template <>
struct std::hash<WidgetFood> {
    size_t operator()(const WidgetFood& food) const noexcept;
};

// The keyed form: "name", "info", "isOverGoal", "isRecipe", "isMyRecipe", "addingURL".
nlohmann::ordered_json toJSON(const WidgetFood& food);
// All six keys are required and the link must be a URL; otherwise nothing.
std::optional<WidgetFood> widgetFoodFromJSON(const nlohmann::json& json);

nlohmann::ordered_json toJSON(const FoodWidgetData& data);
