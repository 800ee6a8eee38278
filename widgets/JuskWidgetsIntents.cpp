/*
 * Bridges the two configuration intents to the widgets through shared templates. identifierOf
 * reads the chosen type's identifier. configurationOf writes that identifier and the type's
 * display string as JSON. restore rebuilds an intent from a stored identifier. The public
 * overloads only forward to these templates for each intent class.
 */
#include "widgets/JuskWidgetsIntents.h"

#include "widgetdata/IntentHandler.h"

namespace {

template <class Intent>
std::optional<std::string> identifierOf(const std::shared_ptr<Intent>& intent) {
    // A null intent or an unset type gives nothing; otherwise the type's own optional identifier
    // is returned as it is.
    if (!intent || !intent->type()) return std::nullopt;
    return intent->type()->identifier();
}

template <class Intent>
nlohmann::ordered_json configurationOf(const std::shared_ptr<Intent>& intent) {
    nlohmann::ordered_json j;
    // A null intent and an unset type both produce {"type": null}.
    auto type = intent ? intent->type() : nullptr;
    if (!type) {
        j["type"] = nullptr;
        return j;
    }
    auto identifier = type->identifier();
    // An absent identifier becomes JSON null, while the display string is still written.
    j["type"]["identifier"] = identifier ? nlohmann::ordered_json(*identifier) : nlohmann::ordered_json(nullptr);
    j["type"]["displayString"] = type->displayString();
    return j;
}

// The option the intents extension offers under that identifier, else a type that carries the
// identifier as its display string.
template <class Intent, class Type, class Options>
std::shared_ptr<Intent> restore(const std::optional<std::string>& identifier, Options options) {
    auto intent = std::make_shared<Intent>();
    // No stored identifier yields an intent whose type stays unset.
    if (!identifier) return intent;
    for (const auto& option : options()) {
        // Null options are skipped, and the first option with an equal identifier wins.
        if (option && option->identifier() == identifier) {
            intent->setType(option);
            return intent;
        }
    }
    // For example, a stored "x" that no option offers comes back as a type with both identifier
    // and display string "x".
    intent->setType(std::make_shared<Type>(*identifier, *identifier));
    return intent;
}

}  // namespace

std::optional<std::string> typeIdentifier(const std::shared_ptr<OneCircleWidgetIntent>& intent) {
    return identifierOf(intent);
}
std::optional<std::string> typeIdentifier(const std::shared_ptr<FoodListTypeIntent>& intent) {
    return identifierOf(intent);
}

nlohmann::ordered_json configurationJSON(const std::shared_ptr<OneCircleWidgetIntent>& intent) {
    return configurationOf(intent);
}
nlohmann::ordered_json configurationJSON(const std::shared_ptr<FoodListTypeIntent>& intent) {
    return configurationOf(intent);
}

widgetkit::IntentType<OneCircleWidgetIntent> oneCircleWidgetIntentType() {
    // The options function is called on every restore, so the list is read fresh each time.
    return {[](const std::optional<std::string>& identifier) {
        return restore<OneCircleWidgetIntent, OneCircleWidgetType>(identifier, oneCircleTypeOptions);
    }};
}

widgetkit::IntentType<FoodListTypeIntent> foodListTypeIntentType() {
    return {[](const std::optional<std::string>& identifier) {
        return restore<FoodListTypeIntent, FoodListType>(identifier, foodListTypeOptions);
    }};
}
