#include "platform/foundation/NSStringLocalized.h"

#include "platform/foundation/FormatSpecifier.h"

namespace foundation {

std::string stringWithFormat(std::string_view format, const NSLocale& locale, std::vector<FormatArg> args) {
    return formatWithArguments(format, args, locale.decimalSeparator());
}

std::string localizedStringWithFormat(std::string_view format, std::vector<FormatArg> args) {
    return formatWithArguments(format, args, NSLocale::currentLocale().decimalSeparator());
}

}  // namespace foundation
