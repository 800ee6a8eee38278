// A value the user can pick for an intent parameter: an identifier (what the app stores and
// compares), the text shown for it, and an optional pronunciation hint. Options are archived
// with the widget's configuration (`encode` and the decoding constructor) and come back equal.
// Objects are shared (std::shared_ptr) and not changed after creation; any thread.
#pragma once

#include "platform/foundation/PropertyList.h"

#include <optional>
#include <string>

namespace intents {

class INObject {
public:
    INObject(std::optional<std::string> identifier, std::string displayString,
             std::optional<std::string> pronunciationHint = std::nullopt);
    // Decoding: the fields of `encode`; missing or mistyped fields stay unset (the display text empty).
    explicit INObject(const foundation::PropertyList& coder);
    virtual ~INObject() = default;

    static bool supportsSecureCoding() { return true; }

    const std::optional<std::string>& identifier() const { return identifier_; }
    const std::string& displayString() const { return displayString_; }
    const std::optional<std::string>& pronunciationHint() const { return pronunciationHint_; }

    foundation::PropertyList encode() const;

private:
    std::optional<std::string> identifier_;
    std::string displayString_;
    std::optional<std::string> pronunciationHint_;
};

}  // namespace intents
