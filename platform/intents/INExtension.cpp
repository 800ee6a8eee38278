/*
 * By default an extension handles every intent itself.
 */
#include "platform/intents/INExtension.h"

namespace intents {

INExtension* INExtension::handlerForIntent(const INIntent&) {
    return this;
}

}  // namespace intents
