// How a parameter value was resolved: accepted as it is, one of several to choose from, or to
// be confirmed. Typed results of generated intents derive from it. Plain values; any thread.
#pragma once

#include "platform/intents/INObject.h"

#include <memory>
#include <vector>

namespace intents {

class INObjectResolutionResult {
public:
    enum class Kind { success, disambiguation, confirmationRequired, needsValue, notRequired, unsupported };

    virtual ~INObjectResolutionResult() = default;

    Kind kind() const { return kind_; }
    const std::shared_ptr<INObject>& resolvedObject() const { return object_; }
    const std::vector<std::shared_ptr<INObject>>& objectsToDisambiguate() const { return choices_; }

    static INObjectResolutionResult needsValue() { return INObjectResolutionResult(Kind::needsValue); }
    static INObjectResolutionResult notRequired() { return INObjectResolutionResult(Kind::notRequired); }
    static INObjectResolutionResult unsupported() { return INObjectResolutionResult(Kind::unsupported); }

protected:
    explicit INObjectResolutionResult(Kind kind) : kind_(kind) {}

    // The untyped results; generated subclasses wrap them in their typed factories.
    static INObjectResolutionResult successWithResolvedObject(std::shared_ptr<INObject> object) {
        INObjectResolutionResult r(Kind::success);
        r.object_ = std::move(object);
        return r;
    }
    static INObjectResolutionResult disambiguationWithObjectsToDisambiguate(std::vector<std::shared_ptr<INObject>> objects) {
        INObjectResolutionResult r(Kind::disambiguation);
        r.choices_ = std::move(objects);
        return r;
    }
    static INObjectResolutionResult confirmationRequiredWithObjectToConfirm(std::shared_ptr<INObject> object) {
        INObjectResolutionResult r(Kind::confirmationRequired);
        r.object_ = std::move(object);
        return r;
    }

private:
    Kind kind_;
    std::shared_ptr<INObject> object_;
    std::vector<std::shared_ptr<INObject>> choices_;
};

}  // namespace intents
