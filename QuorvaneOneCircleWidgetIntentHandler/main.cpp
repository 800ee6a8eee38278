// The intents extension. The platform starts it when a widget's configuration is edited: it
// creates the principal class named in the Info.plist, asks it for the handler of the intent and
// asks the handler for the options of the intent's `type` or for its default. Here the request
// comes from the command line and the answer is printed as JSON:
//
//   QuorvaneOneCircleWidgetIntentHandler options --intent OneCircleWidgetIntent|FoodListTypeIntent [--lang CODE]
//   QuorvaneOneCircleWidgetIntentHandler default --intent ... [--lang CODE]
//
// `--lang` is the device's first preferred language (default from LANG). Bad requests get one
// line on standard error and exit status 2.

#include "platform/foundation/CommandLine.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/TextEncoding.h"
#include "platform/intents/INExtension.h"
#include "platform/widgetkit/HostEnvironment.h"
#include "widgetdata/IntentHandler.h"
#include "widgetdata/LocalizationManager.h"
#include "widgetdata/WidgetIntents.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using foundation::NSBundle;
using foundation::PropertyList;

namespace {

constexpr int kUsageError = 2;
constexpr int kFailure = 1;

// Messages echo what was asked, which may hold any bytes: one printable line each.
int usage(const std::string& message) {
    std::cerr << "QuorvaneOneCircleWidgetIntentHandler: " << foundation::printableText(message) << "\n";
    return kUsageError;
}

int failure(const std::string& message) {
    std::cerr << "QuorvaneOneCircleWidgetIntentHandler: " << foundation::printableText(message) << "\n";
    return kFailure;
}

struct Request {
    std::string verb;
    std::string intent;
    std::optional<std::string> language;
};

// The principal classes this extension can be asked to create, by the name its Info.plist uses.
const std::map<std::string, std::function<std::unique_ptr<intents::INExtension>()>>& principalClasses() {
    static const std::map<std::string, std::function<std::unique_ptr<intents::INExtension>()>> classes = {
        {"IntentHandler", [] { return std::make_unique<IntentHandler>(); }},
    };
    return classes;
}

nlohmann::ordered_json optionJSON(const std::shared_ptr<intents::INObject>& option) {
    if (!option) return nullptr;
    nlohmann::ordered_json j;
    j["identifier"] = option->identifier() ? nlohmann::ordered_json(*option->identifier()) : nlohmann::ordered_json();
    j["displayString"] = option->displayString();
    return j;
}

template <class T>
nlohmann::ordered_json listJSON(const std::vector<std::shared_ptr<T>>& items) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& item : items) list.push_back(optionJSON(item));
    return list;
}

// Asks a handler as the platform does; nothing (and a message) when it cannot answer.
template <class Intent, class Handling, class Type>
std::optional<nlohmann::ordered_json> ask(const Request& request, intents::INExtension& principal,
                                          void (Handling::*provide)(const Intent&, std::function<void(
                                              std::optional<intents::INObjectCollection<Type>>, std::optional<std::string>)>),
                                          std::shared_ptr<Type> (Handling::*defaultType)(const Intent&),
                                          std::string& error) {
    Intent intent;
    auto* handling = dynamic_cast<Handling*>(principal.handlerForIntent(intent));
    if (handling == nullptr) {
        error = "no handler for " + request.intent;
        return std::nullopt;
    }
    if (request.verb == "default") return optionJSON((handling->*defaultType)(intent));
    std::optional<nlohmann::ordered_json> answer;
    (handling->*provide)(intent, [&](std::optional<intents::INObjectCollection<Type>> collection,
                                     std::optional<std::string> providerError) {
        if (providerError) {
            error = "the handler reported an error: " + *providerError;
        } else if (collection) {
            answer = listJSON(collection->allItems());
        } else {
            answer = nlohmann::ordered_json::array();
        }
    });
    if (!answer && error.empty()) error = "the handler did not answer";
    return answer;
}

std::vector<std::string> stringsOf(const PropertyList* list) {
    std::vector<std::string> out;
    if (list == nullptr || !list->isArray()) return out;
    for (const PropertyList& item : list->asArray()) {
        if (item.isString()) out.push_back(item.asString());
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::string lineError;
    const auto line = foundation::readCommandLine(std::vector<std::string>(argv + 1, argv + argc),
                                                  {"--intent", "--lang"}, lineError);
    if (!line) return usage(lineError);
    if (line->positional.size() > 1) return usage("unexpected argument \"" + line->positional[1] + "\"");
    Request request;
    if (!line->positional.empty()) request.verb = line->positional[0];
    request.language = line->option("--lang");
    const std::optional<std::string> intentOption = line->option("--intent");
    if (request.verb.empty()) return usage("missing verb (expected options or default)");
    if (request.verb != "options" && request.verb != "default") {
        return usage("unknown verb \"" + request.verb + "\" (expected options or default)");
    }
    if (!intentOption) return usage("--intent: missing (expected OneCircleWidgetIntent or FoodListTypeIntent)");
    request.intent = *intentOption;
    if (request.intent != "OneCircleWidgetIntent" && request.intent != "FoodListTypeIntent") {
        return usage("--intent: unknown intent \"" + request.intent +
                     "\" (expected OneCircleWidgetIntent or FoodListTypeIntent)");
    }
    // The device this request stands for, made current in one step once the request is checked.
    widgetkit::DeviceOptions device;
    device.language = request.language;
    if (auto bad = widgetkit::applyDeviceOptions(device)) return usage(*bad);
    LocalizationManager::installAppLocalization();

    // What the bundle declares: the principal class and the intents it supports.
    const PropertyList* extension = NSBundle::mainBundle()->infoDictionary().objectForKey("NSExtension");
    const PropertyList* principalName = extension ? extension->objectForKey("NSExtensionPrincipalClass") : nullptr;
    if (principalName == nullptr || !principalName->isString()) {
        return failure("the bundle's Info.plist names no principal class");
    }
    const PropertyList* attributes = extension->objectForKey("NSExtensionAttributes");
    const std::vector<std::string> supported =
        stringsOf(attributes ? attributes->objectForKey("IntentsSupported") : nullptr);
    if (std::find(supported.begin(), supported.end(), request.intent) == supported.end()) {
        return usage("--intent: \"" + request.intent + "\" is not an intent this extension supports");
    }
    auto factory = principalClasses().find(principalName->asString());
    if (factory == principalClasses().end()) return failure("unknown principal class " + principalName->asString());
    std::unique_ptr<intents::INExtension> principal = factory->second();

    std::string error;
    std::optional<nlohmann::ordered_json> answer;
    if (request.intent == "OneCircleWidgetIntent") {
        answer = ask<OneCircleWidgetIntent, OneCircleWidgetIntentHandling, OneCircleWidgetType>(
            request, *principal, &OneCircleWidgetIntentHandling::provideTypeOptionsCollectionForOneCircleWidget,
            &OneCircleWidgetIntentHandling::defaultTypeForOneCircleWidget, error);
    } else {
        answer = ask<FoodListTypeIntent, FoodListTypeIntentHandling, FoodListType>(
            request, *principal, &FoodListTypeIntentHandling::provideTypeOptionsCollectionForFoodList,
            &FoodListTypeIntentHandling::defaultTypeForFoodList, error);
    }
    if (!answer) return failure(error);
    std::cout << foundation::JSONSerialization::answerText(*answer, 2) << "\n";
    return 0;
}
