/*
 * Keeps an intent's parameters by name. Setting a null value removes the parameter, so a later
 * lookup gives null.
 */
#include "platform/intents/INIntent.h"

namespace intents {

std::shared_ptr<INObject> INIntent::valueForParameter(const std::string& name) const {
    auto it = parameters_.find(name);
    return it == parameters_.end() ? nullptr : it->second;
}

void INIntent::setValueForParameter(const std::string& name, std::shared_ptr<INObject> value) {
    if (value) {
        parameters_[name] = std::move(value);
    } else {
        parameters_.erase(name);
    }
}

}  // namespace intents
