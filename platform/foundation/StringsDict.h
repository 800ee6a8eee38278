// The entries of ".stringsdict" tables. A plural entry names a format ("%#@hours@") and, per
// variable, the texts for each plural category of the table's language; a variant may itself name
// another variable of the entry ("%d files in %2$#@folders@"), which takes its own argument. The
// entry travels as text: `encoded()` puts the entry's variables ahead of its format, so the text a
// lookup returns can be handed on like any other format, and the locale-aware formatting
// (NSStringLocalized.h) picks the variants with ICU's plural rules for the language when the
// counts are known. A width entry ("NSStringVariableWidthRuleType") is a plain text: its widest
// variant, as nobody asks for a width. Plain values; any thread.
#pragma once

#include "platform/foundation/PropertyList.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

class PluralFormat {
public:
    struct Variable {
        std::string valueType;                     // "d", "ld", "g" ...
        std::map<std::string, std::string> forms;  // "zero", "one", "two", "few", "many", "other"
    };

    // Nothing when the entry is not one the platform would format as written, with the reason in
    // `refusal` when one is asked for: not a dictionary with a text "NSStringLocalizedFormatKey";
    // variants by device ("NSStringDeviceSpecificRuleType");
    // a variable slot with flags, a width or a precision ("%8$3.2#@f8@"), whose meaning inside the
    // variant is not settled; variables that name each other in a circle or nest too deep; an
    // expansion out of proportion to the entry. Variables that are not plural rules are left out
    // (their slots print nothing).
    static std::optional<PluralFormat> fromStringsDictEntry(const PropertyList& entry, std::string_view language,
                                                            std::string* refusal = nullptr);

    const std::string& formatKey() const { return formatKey_; }
    const std::map<std::string, Variable>& variables() const { return variables_; }
    const std::string& language() const { return language_; }

    // The format key, preceded by the entry's language and variables when it has any.
    std::string encoded() const;

private:
    std::string formatKey_;
    std::string language_;
    std::map<std::string, Variable> variables_;
};

// The variables that an encoded format carries ahead of its text.
struct PluralRules {
    std::string language;
    std::map<std::string, PluralFormat::Variable> variables;

    // The variant of variable `name` for a number, by the language's plural rules ("zero" for 0
    // when given, else the category's text, else "other"); nothing for an unknown variable.
    std::optional<std::string> variantFor(const std::string& name, double value, bool isInteger) const;
    // Whether variable `name` holds the text of the category that the rules select for the number
    // (not the "other" that stands in when that text is missing).
    bool hasOwnVariantFor(const std::string& name, double value, bool isInteger) const;
};

// Splits an encoded format into its variables and its text. A text that carries none gives
// nothing, and `text` is the whole of it.
std::optional<PluralRules> readPluralRules(std::string_view encoded, std::string_view& text);

// The text of a width entry when no width is asked: the variant of the largest width. Nothing
// when the entry has no width rule; nothing and the reason in `refusal` when it has one that
// cannot be read (no variants, a width that is not a whole number, a variant that is not a text).
std::optional<std::string> widestVariant(const PropertyList& entry, std::string* refusal);

// How deep variables may nest (a variable named by the format key is one level). Deeper entries
// are refused when read; the formatter stops there as well.
inline constexpr int kMaxPluralNesting = 16;

// ICU's plural category ("one", "few", "other", ...) of a number in a language.
std::string pluralCategoryForLanguage(std::string_view language, double value, bool isInteger);

}  // namespace foundation
