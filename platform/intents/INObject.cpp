/*
 * Converts an INObject to and from a property-list dictionary. encode always writes the display
 * text, and writes the identifier and pronunciation hint only when they are set. The decoding
 * constructor reads the same keys back through stringField.
 */
#include "platform/intents/INObject.h"

namespace intents {

namespace {

std::optional<std::string> stringField(const foundation::PropertyList& coder, const char* key) {
    const foundation::PropertyList* value = coder.objectForKey(key);
    if (value == nullptr || !value->isString()) return std::nullopt;
    return value->asString();
}

}  // namespace

INObject::INObject(std::optional<std::string> identifier, std::string displayString,
                   std::optional<std::string> pronunciationHint)
    : identifier_(std::move(identifier)),
      displayString_(std::move(displayString)),
      pronunciationHint_(std::move(pronunciationHint)) {}

INObject::INObject(const foundation::PropertyList& coder)
    : identifier_(stringField(coder, "identifier")),
      displayString_(stringField(coder, "displayString").value_or(std::string())),
      pronunciationHint_(stringField(coder, "pronunciationHint")) {}

foundation::PropertyList INObject::encode() const {
    foundation::PropertyList coder(foundation::PropertyList::Dictionary{});
    // Leaving out an unset identifier keeps a round trip from turning it into a set but empty one.
    if (identifier_) coder.setObject("identifier", *identifier_);
    coder.setObject("displayString", displayString_);
    if (pronunciationHint_) coder.setObject("pronunciationHint", *pronunciationHint_);
    return coder;
}

}  // namespace intents
