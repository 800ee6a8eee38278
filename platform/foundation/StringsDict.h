// Plural-aware formats of ".stringsdict" tables. An entry names a format ("%#@hours@") and, per
// variable, the texts for each plural category of the table's language. The entry travels as
// text: `encoded()` writes each variable's rules into its slot, so the text a lookup returns can
// be handed on like any other format, and the locale-aware formatting (NSStringLocalized.h) picks
// the variant with ICU's plural rules for the language when the count is known. Plain values;
// any thread.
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

    // Nothing when the entry is not a dictionary with a text "NSStringLocalizedFormatKey";
    // variables that are not plural rules are left out (their slots print nothing).
    static std::optional<PluralFormat> fromStringsDictEntry(const PropertyList& entry, std::string_view language);

    const std::string& formatKey() const { return formatKey_; }
    const std::map<std::string, Variable>& variables() const { return variables_; }
    const std::string& language() const { return language_; }

    // The format key with each "%#@name@" slot carrying its variable's rules.
    std::string encoded() const;

private:
    std::string formatKey_;
    std::string language_;
    std::map<std::string, Variable> variables_;
};

// A plural slot read back from encoded text.
struct PluralSlot {
    std::string name;
    std::string language;
    PluralFormat::Variable variable;
    // The variant for a number, by the language's plural rules ("zero" for 0 when given, else the
    // category's text, else "other").
    std::string variantFor(double value, bool isInteger) const;
    // Whether the slot holds the text of the category that the rules select for the number (not
    // the "other" that stands in when that text is missing).
    bool hasOwnVariantFor(double value, bool isInteger) const;
};

// Reads the slot body that follows "%#@" (or "%N$#@") at `text`; on success `consumed` is the
// length up to and including the closing "@". A slot without rules has an empty language.
std::optional<PluralSlot> readPluralSlot(std::string_view text, size_t& consumed);

// ICU's plural category ("one", "few", "other", ...) of a number in a language.
std::string pluralCategoryForLanguage(std::string_view language, double value, bool isInteger);

}  // namespace foundation
