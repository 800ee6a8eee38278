#include "widgets/DeviceLanguageText.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSStringLocalized.h"

std::string textInDeviceLanguage(const std::string& key) {
    auto bundle = foundation::NSBundle::mainBundle();
    if (!bundle) return key;
    return bundle->localizedStringForKey(key, std::nullopt, std::nullopt);
}

std::string textInDeviceLanguage(const std::string& key, std::vector<foundation::FormatArg> args) {
    return foundation::localizedStringWithFormat(textInDeviceLanguage(key), std::move(args));
}
