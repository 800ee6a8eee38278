#include "platform/foundation/NSStringLocalized.h"

#include "platform/foundation/FormatSpecifier.h"

#include <cmath>

namespace foundation {

std::string stringWithFormat(std::string_view format, const NSLocale& locale, std::vector<FormatArg> args) {
    return formatWithArguments(format, args, locale.decimalSeparator());
}

std::string localizedStringWithFormat(std::string_view format, std::vector<FormatArg> args) {
    return formatWithArguments(format, args, NSLocale::currentLocale().decimalSeparator());
}

namespace {

bool takesArguments(std::string_view format) {
    FormatTokenizer tokens(format);
    FormatSpecifier piece;
    while (tokens.next(piece)) {
        if (piece.kind == FormatSpecifier::Kind::conversion || piece.kind == FormatSpecifier::Kind::pluralSlot) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool pluralWordingCovers(std::string_view format, double value) {
    std::string_view text;
    const std::optional<PluralRules> rules = readPluralRules(format, text);
    if (!rules) return false;
    const bool isInteger = value == std::trunc(value);
    FormatTokenizer tokens(text);
    FormatSpecifier piece;
    bool anySlot = false;
    while (tokens.next(piece)) {
        if (piece.kind == FormatSpecifier::Kind::conversion) return false;
        if (piece.kind != FormatSpecifier::Kind::pluralSlot) continue;
        const std::string name(piece.variable);
        if (!rules->hasOwnVariantFor(name, value, isInteger)) return false;
        const std::optional<std::string> variant = rules->variantFor(name, value, isInteger);
        if (!variant || takesArguments(*variant)) return false;
        anySlot = true;
    }
    return anySlot;
}

}  // namespace foundation
