#include "widgetdata/IntentHandler.h"

#include "widgetdata/LocalizationManager.h"
#include "widgetdata/OneCircleChoices.h"

namespace {

template <class T>
std::vector<std::shared_ptr<T>> options(std::initializer_list<std::pair<const char*, const char*>> rows) {
    std::vector<std::shared_ptr<T>> list;
    for (const auto& [identifier, key] : rows) {
        list.push_back(std::make_shared<T>(std::string(identifier), localizedString(key)));
    }
    return list;
}

template <class T>
std::shared_ptr<T> firstWithIdentifier(const std::vector<std::shared_ptr<T>>& list, const std::string& identifier) {
    for (const auto& option : list) {
        if (option->identifier() == identifier) return option;
    }
    return nullptr;
}

}  // namespace

std::vector<std::shared_ptr<OneCircleWidgetType>> oneCircleTypeOptions() {
    std::vector<std::shared_ptr<OneCircleWidgetType>> list;
    for (const OneCircleChoiceRow& choice : kOneCircleChoices) {
        list.push_back(std::make_shared<OneCircleWidgetType>(std::string(choice.identifier),
                                                             localizedString(std::string(choice.optionKey))));
    }
    return list;
}

std::vector<std::shared_ptr<FoodListType>> foodListTypeOptions() {
    return options<FoodListType>({
        {"Recent", "recent"},
        {"Favorites", "favorites"},
    });
}

intents::INExtension* IntentHandler::handlerForIntent(const intents::INIntent&) {
    return this;
}

void IntentHandler::provideTypeOptionsCollectionForOneCircleWidget(const OneCircleWidgetIntent&,
                                                                   OneCircleWidgetTypeOptionsCompletion completion) {
    completion(intents::INObjectCollection<OneCircleWidgetType>::initWithItems(oneCircleTypeOptions()), std::nullopt);
}

std::shared_ptr<OneCircleWidgetType> IntentHandler::defaultTypeForOneCircleWidget(const OneCircleWidgetIntent&) {
    return firstWithIdentifier(oneCircleTypeOptions(), rawValue(OneCircleState::carbs));
}

void IntentHandler::provideTypeOptionsCollectionForFoodList(const FoodListTypeIntent&,
                                                            FoodListTypeOptionsCompletion completion) {
    completion(intents::INObjectCollection<FoodListType>::initWithItems(foodListTypeOptions()), std::nullopt);
}

std::shared_ptr<FoodListType> IntentHandler::defaultTypeForFoodList(const FoodListTypeIntent&) {
    return firstWithIdentifier(foodListTypeOptions(), "Favorites");
}
