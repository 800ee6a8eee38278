// The configuration intents of the two configurable widgets, in the shape the intent
// definition's generated classes have: each intent has one optional parameter `type`, whose
// options are objects identified by a text ("carbs", "Favorites"); a response with its code;
// typed resolution results; and the interface a handler offers for the intent. The identifiers
// are what the widgets read back. One thread at a time per object.
#pragma once

#include "platform/foundation/PropertyList.h"
#include "platform/intents/INIntent.h"
#include "platform/intents/INIntentResponse.h"
#include "platform/intents/INObject.h"
#include "platform/intents/INObjectCollection.h"
#include "platform/intents/INObjectResolutionResult.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// ---- One-circle widget ------------------------------------------------------------------------

// Which ring the one-circle widget shows.
class OneCircleWidgetType : public intents::INObject {
public:
    using intents::INObject::INObject;
    // A static answer; it reports true for this type.
    static bool supportsSecureCoding() { return true; }
};

// Default construction leaves the type unset, so type() returns null until setType or the coder
// constructor stores one.
class OneCircleWidgetIntent : public intents::INIntent {
public:
    OneCircleWidgetIntent() = default;
    // The archived form of `encode`.
    explicit OneCircleWidgetIntent(const foundation::PropertyList& coder);

    // A fixed name that equals the C++ class name.
    std::string intentClassName() const override { return "OneCircleWidgetIntent"; }
    // Read back from the base parameter storage on every call, not kept in a member.
    std::shared_ptr<OneCircleWidgetType> type() const;
    void setType(std::shared_ptr<OneCircleWidgetType> type);
    // A dictionary holding the type under "type", or an empty one when no type is set.
    foundation::PropertyList encode() const;
};

// The raw values are contiguous from 0 to 6, which the raw-value conversion relies on; adding a
// code means widening that range too.
enum class OneCircleWidgetIntentResponseCode : long {
    unspecified = 0,
    ready = 1,
    continueInApp = 2,
    inProgress = 3,
    success = 4,
    failure = 5,
    failureRequiringAppLaunch = 6,
};
// Nothing for raw values outside 0 to 6.
std::optional<OneCircleWidgetIntentResponseCode> OneCircleWidgetIntentResponseCodeFromRawValue(long raw);

class OneCircleWidgetIntentResponse : public intents::INIntentResponse {
public:
    OneCircleWidgetIntentResponse() = default;
    OneCircleWidgetIntentResponse(OneCircleWidgetIntentResponseCode code,
                                  std::shared_ptr<intents::NSUserActivity> userActivity);
    // Decoding keeps the code at 0: it is not archived.
    explicit OneCircleWidgetIntentResponse(const foundation::PropertyList& coder);

    // Unspecified unless the code-taking constructor was used.
    OneCircleWidgetIntentResponseCode code() const { return code_; }

private:
    OneCircleWidgetIntentResponseCode code_ = OneCircleWidgetIntentResponseCode::unspecified;
};

// Only the static factories can create one, because the wrapping constructor is private.
class OneCircleWidgetTypeResolutionResult : public intents::INObjectResolutionResult {
public:
    static OneCircleWidgetTypeResolutionResult successWithResolvedOneCircleWidgetType(
        std::shared_ptr<OneCircleWidgetType> resolvedOneCircleWidgetType);
    static OneCircleWidgetTypeResolutionResult disambiguationWithOneCircleWidgetTypesToDisambiguate(
        std::vector<std::shared_ptr<OneCircleWidgetType>> oneCircleWidgetTypesToDisambiguate);
    static OneCircleWidgetTypeResolutionResult confirmationRequiredWithOneCircleWidgetTypeToConfirm(
        std::shared_ptr<OneCircleWidgetType> oneCircleWidgetTypeToConfirm);

private:
    explicit OneCircleWidgetTypeResolutionResult(intents::INObjectResolutionResult result)
        : intents::INObjectResolutionResult(std::move(result)) {}
};

using OneCircleWidgetTypeOptionsCompletion =
    std::function<void(std::optional<intents::INObjectCollection<OneCircleWidgetType>>, std::optional<std::string> error)>;

// What a handler of the one-circle intent offers. Only the options collection is required; the
// optional operations answer false when a handler does not implement them.
class OneCircleWidgetIntentHandling {
public:
    // Virtual, so a handler can be destroyed through this interface.
    virtual ~OneCircleWidgetIntentHandling() = default;

    // The one pure virtual operation: a handler must deliver options or an error text through the
    // completion.
    virtual void provideTypeOptionsCollectionForOneCircleWidget(const OneCircleWidgetIntent& intent,
                                                                OneCircleWidgetTypeOptionsCompletion completion) = 0;
    // The preselected option; nothing when there is none (or none is offered).
    virtual std::shared_ptr<OneCircleWidgetType> defaultTypeForOneCircleWidget(const OneCircleWidgetIntent&) {
        // The default offers no preselected type.
        return nullptr;
    }
    virtual bool provideTypeOptionsForOneCircleWidget(
        const OneCircleWidgetIntent&,
        const std::function<void(std::vector<std::shared_ptr<OneCircleWidgetType>>, std::optional<std::string>)>&) {
        // The default never calls the callback and reports that the operation is not implemented.
        return false;
    }
    virtual bool handleOneCircleWidget(const OneCircleWidgetIntent&,
                                       const std::function<void(OneCircleWidgetIntentResponse)>&) {
        // The default neither handles the intent nor calls back with a response.
        return false;
    }
    virtual bool confirmOneCircleWidget(const OneCircleWidgetIntent&,
                                        const std::function<void(OneCircleWidgetIntentResponse)>&) {
        // The default never confirms and never calls the callback.
        return false;
    }
};

// ---- Food widget ------------------------------------------------------------------------------

// Which list the food widget shows.
class FoodListType : public intents::INObject {
public:
    using intents::INObject::INObject;
    static bool supportsSecureCoding() { return true; }
};

// Mirrors the one-circle intent, storing a FoodListType under the same "type" key.
class FoodListTypeIntent : public intents::INIntent {
public:
    FoodListTypeIntent() = default;
    explicit FoodListTypeIntent(const foundation::PropertyList& coder);

    std::string intentClassName() const override { return "FoodListTypeIntent"; }
    std::shared_ptr<FoodListType> type() const;
    void setType(std::shared_ptr<FoodListType> type);
    foundation::PropertyList encode() const;
};

// The same codes and raw values as the one-circle response, so one conversion range fits both.
enum class FoodListTypeIntentResponseCode : long {
    unspecified = 0,
    ready = 1,
    continueInApp = 2,
    inProgress = 3,
    success = 4,
    failure = 5,
    failureRequiringAppLaunch = 6,
};
// Returns nothing for raw values outside 0 to 6.
std::optional<FoodListTypeIntentResponseCode> FoodListTypeIntentResponseCodeFromRawValue(long raw);

class FoodListTypeIntentResponse : public intents::INIntentResponse {
public:
    FoodListTypeIntentResponse() = default;
    FoodListTypeIntentResponse(FoodListTypeIntentResponseCode code, std::shared_ptr<intents::NSUserActivity> userActivity);
    // The code stays unspecified; only the user activity is read from the coder.
    explicit FoodListTypeIntentResponse(const foundation::PropertyList& coder);

    FoodListTypeIntentResponseCode code() const { return code_; }

private:
    FoodListTypeIntentResponseCode code_ = FoodListTypeIntentResponseCode::unspecified;
};

// Only the static factories can build one, through the private wrapping constructor.
class FoodListTypeResolutionResult : public intents::INObjectResolutionResult {
public:
    static FoodListTypeResolutionResult successWithResolvedFoodListType(std::shared_ptr<FoodListType> resolvedFoodListType);
    static FoodListTypeResolutionResult disambiguationWithFoodListTypesToDisambiguate(
        std::vector<std::shared_ptr<FoodListType>> foodListTypesToDisambiguate);
    static FoodListTypeResolutionResult confirmationRequiredWithFoodListTypeToConfirm(
        std::shared_ptr<FoodListType> foodListTypeToConfirm);

private:
    explicit FoodListTypeResolutionResult(intents::INObjectResolutionResult result)
        : intents::INObjectResolutionResult(std::move(result)) {}
};

using FoodListTypeOptionsCompletion =
    std::function<void(std::optional<intents::INObjectCollection<FoodListType>>, std::optional<std::string> error)>;

class FoodListTypeIntentHandling {
public:
    virtual ~FoodListTypeIntentHandling() = default;

    // Required; the only operation without a default.
    virtual void provideTypeOptionsCollectionForFoodList(const FoodListTypeIntent& intent,
                                                         FoodListTypeOptionsCompletion completion) = 0;
    // The default offers no preselected list.
    virtual std::shared_ptr<FoodListType> defaultTypeForFoodList(const FoodListTypeIntent&) { return nullptr; }
    virtual bool provideTypeOptionsForFoodList(
        const FoodListTypeIntent&,
        const std::function<void(std::vector<std::shared_ptr<FoodListType>>, std::optional<std::string>)>&) {
        return false;
    }
    // The default neither handles the intent nor calls back; it answers false.
    virtual bool handleFoodList(const FoodListTypeIntent&, const std::function<void(FoodListTypeIntentResponse)>&) {
        return false;
    }
    virtual bool confirmFoodList(const FoodListTypeIntent&, const std::function<void(FoodListTypeIntentResponse)>&) {
        return false;
    }
};
