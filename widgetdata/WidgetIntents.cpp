/*
 * Implements the two widget configuration intents, their responses and their typed resolution
 * results, with helpers shared by both widgets. Each intent keeps its type in the base intent's
 * parameter storage under "type"; encode writes it into a dictionary under the same key and the
 * coder constructor reads it back, so the two must agree on that key. Responses keep their code
 * only in memory and restore just the user activity from a coder. Resolution results wrap the base
 * class's generic factories, turning typed option lists into lists of base objects.
 */
#include "widgetdata/WidgetIntents.h"

using foundation::PropertyList;

namespace {

// Serves both as the intent's parameter name and as the archive key.
const char* kTypeParameter = "type";

template <class T>
std::shared_ptr<T> decodeType(const PropertyList& coder) {
    const PropertyList* type = coder.objectForKey(kTypeParameter);
    // A missing key or a value that is not a dictionary gives no type rather than an error;
    // otherwise the type is built from that dictionary.
    if (type == nullptr || !type->isDictionary()) return nullptr;
    return std::make_shared<T>(*type);
}

template <class T>
PropertyList encodeType(const std::shared_ptr<T>& type) {
    PropertyList coder(PropertyList::Dictionary{});
    // Without a type the archive is an empty dictionary, which decodes back to no type.
    if (type) coder.setObject(kTypeParameter, type->encode());
    return coder;
}

std::shared_ptr<intents::NSUserActivity> decodeActivity(const PropertyList& coder) {
    const PropertyList* activity = coder.objectForKey("userActivity");
    // Only a string under "userActivity" becomes an activity; a missing key or any other value
    // gives none.
    if (activity == nullptr || !activity->isString()) return nullptr;
    return std::make_shared<intents::NSUserActivity>(intents::NSUserActivity{activity->asString()});
}

template <class Code>
std::optional<Code> codeFromRawValue(long raw) {
    // Accepts 0 to 6, the full contiguous range of both response code enums, so the cast below
    // always names a declared code.
    if (raw < 0 || raw > 6) return std::nullopt;
    return static_cast<Code>(raw);
}

template <class To, class From>
std::vector<std::shared_ptr<intents::INObject>> asObjects(const std::vector<std::shared_ptr<From>>& items) {
    // Each shared pointer is copied and converted to the base object type; ownership is shared
    // with the input list.
    return std::vector<std::shared_ptr<intents::INObject>>(items.begin(), items.end());
}

}  // namespace

// ---- One-circle widget ------------------------------------------------------------------------

OneCircleWidgetIntent::OneCircleWidgetIntent(const PropertyList& coder) {
    // Goes through setType, so the decoded type lands in the same parameter storage that type()
    // reads.
    setType(decodeType<OneCircleWidgetType>(coder));
}

std::shared_ptr<OneCircleWidgetType> OneCircleWidgetIntent::type() const {
    // Null when no type is set or when the stored value is not a OneCircleWidgetType.
    return std::dynamic_pointer_cast<OneCircleWidgetType>(valueForParameter(kTypeParameter));
}

void OneCircleWidgetIntent::setType(std::shared_ptr<OneCircleWidgetType> type) {
    setValueForParameter(kTypeParameter, std::move(type));
}

PropertyList OneCircleWidgetIntent::encode() const {
    // Writes what type() returns, so a round trip through the coder constructor gives back the
    // same type.
    return encodeType(type());
}

std::optional<OneCircleWidgetIntentResponseCode> OneCircleWidgetIntentResponseCodeFromRawValue(long raw) {
    return codeFromRawValue<OneCircleWidgetIntentResponseCode>(raw);
}

OneCircleWidgetIntentResponse::OneCircleWidgetIntentResponse(OneCircleWidgetIntentResponseCode code,
                                                             std::shared_ptr<intents::NSUserActivity> userActivity)
    : code_(code) {
    // The code is set in the initializer list and the activity through the base class setter.
    setUserActivity(std::move(userActivity));
}

OneCircleWidgetIntentResponse::OneCircleWidgetIntentResponse(const PropertyList& coder) {
    setUserActivity(decodeActivity(coder));
}

OneCircleWidgetTypeResolutionResult OneCircleWidgetTypeResolutionResult::successWithResolvedOneCircleWidgetType(
    std::shared_ptr<OneCircleWidgetType> resolved) {
    // Each factory builds the generic result and wraps it through the private constructor.
    return OneCircleWidgetTypeResolutionResult(successWithResolvedObject(std::move(resolved)));
}

OneCircleWidgetTypeResolutionResult
OneCircleWidgetTypeResolutionResult::disambiguationWithOneCircleWidgetTypesToDisambiguate(
    std::vector<std::shared_ptr<OneCircleWidgetType>> choices) {
    // The typed choices are converted to base objects before the generic disambiguation factory is
    // called.
    return OneCircleWidgetTypeResolutionResult(
        disambiguationWithObjectsToDisambiguate(asObjects<intents::INObject>(choices)));
}

OneCircleWidgetTypeResolutionResult
OneCircleWidgetTypeResolutionResult::confirmationRequiredWithOneCircleWidgetTypeToConfirm(
    std::shared_ptr<OneCircleWidgetType> toConfirm) {
    return OneCircleWidgetTypeResolutionResult(confirmationRequiredWithObjectToConfirm(std::move(toConfirm)));
}

// ---- Food widget ------------------------------------------------------------------------------

FoodListTypeIntent::FoodListTypeIntent(const PropertyList& coder) {
    // Same decoding path as the one-circle intent, with FoodListType as the type.
    setType(decodeType<FoodListType>(coder));
}

std::shared_ptr<FoodListType> FoodListTypeIntent::type() const {
    // Null when no type is set or when the stored value is of another class.
    return std::dynamic_pointer_cast<FoodListType>(valueForParameter(kTypeParameter));
}

void FoodListTypeIntent::setType(std::shared_ptr<FoodListType> type) {
    setValueForParameter(kTypeParameter, std::move(type));
}

PropertyList FoodListTypeIntent::encode() const {
    return encodeType(type());
}

std::optional<FoodListTypeIntentResponseCode> FoodListTypeIntentResponseCodeFromRawValue(long raw) {
    return codeFromRawValue<FoodListTypeIntentResponseCode>(raw);
}

FoodListTypeIntentResponse::FoodListTypeIntentResponse(FoodListTypeIntentResponseCode code,
                                                       std::shared_ptr<intents::NSUserActivity> userActivity)
    : code_(code) {
    setUserActivity(std::move(userActivity));
}

FoodListTypeIntentResponse::FoodListTypeIntentResponse(const PropertyList& coder) {
    setUserActivity(decodeActivity(coder));
}

FoodListTypeResolutionResult FoodListTypeResolutionResult::successWithResolvedFoodListType(
    std::shared_ptr<FoodListType> resolved) {
    return FoodListTypeResolutionResult(successWithResolvedObject(std::move(resolved)));
}

FoodListTypeResolutionResult FoodListTypeResolutionResult::disambiguationWithFoodListTypesToDisambiguate(
    std::vector<std::shared_ptr<FoodListType>> choices) {
    return FoodListTypeResolutionResult(disambiguationWithObjectsToDisambiguate(asObjects<intents::INObject>(choices)));
}

FoodListTypeResolutionResult FoodListTypeResolutionResult::confirmationRequiredWithFoodListTypeToConfirm(
    std::shared_ptr<FoodListType> toConfirm) {
    // Like the other factories, this one wraps the generic result in the typed class.
    return FoodListTypeResolutionResult(confirmationRequiredWithObjectToConfirm(std::move(toConfirm)));
}
