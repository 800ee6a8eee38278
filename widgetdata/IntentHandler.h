// The principal object of the intents extension: it handles both configuration intents itself,
// offering the options of each (display strings in the current app language) and their
// defaults. It keeps no state; every request builds its list anew. Any thread.
#pragma once

#include "platform/intents/INExtension.h"
#include "widgetdata/WidgetIntents.h"

#include <memory>
#include <vector>

// The rings of the one-circle widget, in the order they are offered (kOneCircleChoices).
std::vector<std::shared_ptr<OneCircleWidgetType>> oneCircleTypeOptions();
// The two lists: Recent, Favorites.
std::vector<std::shared_ptr<FoodListType>> foodListTypeOptions();

class IntentHandler : public intents::INExtension,
                      public OneCircleWidgetIntentHandling,
                      public FoodListTypeIntentHandling {
public:
    IntentHandler() = default;

    intents::INExtension* handlerForIntent(const intents::INIntent& intent) override;

    void provideTypeOptionsCollectionForOneCircleWidget(const OneCircleWidgetIntent& intent,
                                                        OneCircleWidgetTypeOptionsCompletion completion) override;
    std::shared_ptr<OneCircleWidgetType> defaultTypeForOneCircleWidget(const OneCircleWidgetIntent& intent) override;

    void provideTypeOptionsCollectionForFoodList(const FoodListTypeIntent& intent,
                                                 FoodListTypeOptionsCompletion completion) override;
    std::shared_ptr<FoodListType> defaultTypeForFoodList(const FoodListTypeIntent& intent) override;
};
