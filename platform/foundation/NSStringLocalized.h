// Formatting with a locale, as the platform's localized string formatting does it: the same
// conversions as `stringWithFormat`, but real numbers (%g %f %e) are written with the locale's
// decimal separator, and the plural slots of texts from ".stringsdict" tables ("%#@hours@")
// take the variant that the count in their argument selects. Pure functions; any thread.
#pragma once

#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSString.h"

#include <string>
#include <string_view>
#include <vector>

namespace foundation {

std::string stringWithFormat(std::string_view format, const NSLocale& locale, std::vector<FormatArg> args);

template <typename... A>
    requires(std::constructible_from<FormatArg, A &&> && ...)
std::string stringWithFormat(std::string_view format, const NSLocale& locale, A&&... args) {
    return stringWithFormat(format, locale, std::vector<FormatArg>{FormatArg(std::forward<A>(args))...});
}

// With the device's current locale.
std::string localizedStringWithFormat(std::string_view format, std::vector<FormatArg> args);

template <typename... A>
    requires(std::constructible_from<FormatArg, A &&> && ...)
std::string localizedStringWithFormat(std::string_view format, A&&... args) {
    return localizedStringWithFormat(format, std::vector<FormatArg>{FormatArg(std::forward<A>(args))...});
}

// Whether the format is wording chosen by a number and nothing else: it has plural slots, prints no
// number of its own, and each slot holds a variant of its own for the number as it stands (a
// fraction by the category the language gives fractions) that prints no number either. Filling
// such a format with the number picks wording made for that very number.
bool pluralWordingCovers(std::string_view format, double value);

}  // namespace foundation
