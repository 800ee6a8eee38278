// Texts that a view declares as localizable: the key is looked up in the extension's default
// string table ("Localizable") in the device's preferred language, as the system picks the
// bundle's localization, and, when arguments are given, the text found is filled in with them. A
// key the table lacks is used as it is, so " %@" with "left" reads " left". This is not the app
// language that `localizedString` follows (a language chosen in the host app does not apply).
#pragma once

#include "platform/foundation/NSString.h"

#include <string>
#include <vector>

std::string textInDeviceLanguage(const std::string& key);
std::string textInDeviceLanguage(const std::string& key, std::vector<foundation::FormatArg> args);
