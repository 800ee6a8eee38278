// Texts that a view declares as localizable: the key is looked up in the extension's default
// string table ("Localizable", in the device's language) and, when arguments are given, the
// text found is filled in with them. A key the table lacks is used as it is, so " %@" with "left"
// reads " left".
#pragma once

#include "platform/foundation/NSString.h"

#include <string>
#include <vector>

std::string localizedText(const std::string& key);
std::string localizedText(const std::string& key, std::vector<foundation::FormatArg> args);
