#include "widgetdata/FoodWidgetData.h"

#include <cctype>
#include <functional>

namespace {

bool isURLCharacter(unsigned char c) {
    if (std::isalnum(c)) return true;
    static const std::string_view allowed = "-._~:/?#[]@!$&'()*+,;=";
    return allowed.find(static_cast<char>(c)) != std::string_view::npos;
}

void combine(size_t& seed, size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

}  // namespace

std::optional<std::string> urlWithString(std::string_view text) {
    auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0]))) {
        return std::nullopt;
    }
    for (size_t i = 1; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    for (size_t i = colon + 1; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
                !std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
                return std::nullopt;
            }
            i += 2;
        } else if (!isURLCharacter(c)) {
            return std::nullopt;
        }
    }
    return std::string(text);
}

std::string defaultWidgetFoodURL() { return std::string(HOST_APP_URL_SCHEME) + "://widget/search/open"; }

size_t std::hash<WidgetFood>::operator()(const WidgetFood& food) const noexcept {
    size_t seed = 0;
    combine(seed, std::hash<std::string>{}(food.name));
    combine(seed, std::hash<std::string>{}(food.info));
    combine(seed, std::hash<bool>{}(food.isOverGoal));
    combine(seed, std::hash<bool>{}(food.isRecipe));
    combine(seed, std::hash<bool>{}(food.isMyRecipe));
    combine(seed, std::hash<std::string>{}(food.addingURL));
    return seed;
}

nlohmann::ordered_json toJSON(const WidgetFood& food) {
    nlohmann::ordered_json j;
    j["name"] = food.name;
    j["info"] = food.info;
    j["isOverGoal"] = food.isOverGoal;
    j["isRecipe"] = food.isRecipe;
    j["isMyRecipe"] = food.isMyRecipe;
    j["addingURL"] = food.addingURL;
    return j;
}

std::optional<WidgetFood> widgetFoodFromJSON(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    auto text = [&](const char* key) -> const nlohmann::json* {
        auto it = j.find(key);
        return it != j.end() && it->is_string() ? &*it : nullptr;
    };
    auto flag = [&](const char* key) -> const nlohmann::json* {
        auto it = j.find(key);
        return it != j.end() && it->is_boolean() ? &*it : nullptr;
    };
    auto name = text("name"), info = text("info"), url = text("addingURL");
    auto over = flag("isOverGoal"), recipe = flag("isRecipe"), mine = flag("isMyRecipe");
    if (!name || !info || !url || !over || !recipe || !mine) return std::nullopt;
    auto link = urlWithString(url->get<std::string>());
    if (!link) return std::nullopt;
    return WidgetFood{name->get<std::string>(), info->get<std::string>(), over->get<bool>(), recipe->get<bool>(),
                      mine->get<bool>(), *link};
}

nlohmann::ordered_json toJSON(const FoodWidgetData& data) {
    nlohmann::ordered_json j;
    j["recentFoods"] = nlohmann::ordered_json::array();
    for (const auto& f : data.recentFoods) j["recentFoods"].push_back(toJSON(f));
    j["favoriteFoods"] = nlohmann::ordered_json::array();
    for (const auto& f : data.favoriteFoods) j["favoriteFoods"].push_back(toJSON(f));
    j["emojiPlaceholder"] = data.emojiPlaceholder ? nlohmann::ordered_json(*data.emojiPlaceholder)
                                                  : nlohmann::ordered_json(nullptr);
    return j;
}
