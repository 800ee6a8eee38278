// The configuration intents as the widgets see them: the chosen type's identifier, the JSON of a
// configuration, and how the host turns a stored choice back into an intent object. Any thread.
#pragma once

#include "platform/foundation/JSONSerialization.h"
#include "platform/widgetkit/WidgetConfiguration.h"
#include "widgetdata/WidgetIntents.h"

#include <memory>
#include <optional>
#include <string>

// The identifier of the intent's `type`; nothing when the intent, its type or the identifier is unset.
std::optional<std::string> typeIdentifier(const std::shared_ptr<OneCircleWidgetIntent>& intent);
std::optional<std::string> typeIdentifier(const std::shared_ptr<FoodListTypeIntent>& intent);

// {"type": {"identifier": …, "displayString": …} or null}
nlohmann::ordered_json configurationJSON(const std::shared_ptr<OneCircleWidgetIntent>& intent);
nlohmann::ordered_json configurationJSON(const std::shared_ptr<FoodListTypeIntent>& intent);

// The stored choice is an option identifier. A known one comes back as the option the intents
// extension offers (with its localized display string); an unknown one keeps its identifier as
// its display string; none leaves `type` unset.
widgetkit::IntentType<OneCircleWidgetIntent> oneCircleWidgetIntentType();
widgetkit::IntentType<FoodListTypeIntent> foodListTypeIntentType();
