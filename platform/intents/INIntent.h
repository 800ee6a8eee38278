// An intent: a request with named parameters, kept in the intent's parameter storage (a
// parameter may be unset). Configuration intents of widgets derive from it and expose their
// parameters as typed properties. One thread at a time.
#pragma once

#include "platform/intents/INObject.h"

#include <map>
#include <memory>
#include <string>

namespace intents {

class INIntent {
public:
    INIntent() = default;
    virtual ~INIntent() = default;

    // The class name the intent definition gives it ("OneCircleWidgetIntent").
    virtual std::string intentClassName() const = 0;

    std::shared_ptr<INObject> valueForParameter(const std::string& name) const;
    // A null value unsets the parameter.
    void setValueForParameter(const std::string& name, std::shared_ptr<INObject> value);

private:
    std::map<std::string, std::shared_ptr<INObject>> parameters_;
};

}  // namespace intents
