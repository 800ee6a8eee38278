/*
 * Reads one strings-dictionary entry into a PluralFormat, then packs it into a single string that
 * readPluralRules can unpack. fromStringsDictEntry collects the format key and every variable of
 * plural rule type, stripping the separator characters from each text. ExpansionCheck then walks
 * the variables from the format key and refuses an entry with a cycle, a slot with flags, width or
 * precision, nesting past kMaxPluralNesting, or an expansion over kMaxExpansion bytes. At format
 * time, variantFor chooses a variable's form by the ICU plural category of a number. widestVariant
 * handles the separate width rule by taking the variant with the largest numeric width.
 */
#include "platform/foundation/StringsDict.h"

#include "platform/foundation/FormatSpecifier.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace foundation {

namespace {

// Separators of the encoded variables; table texts never hold these control characters.
constexpr char kBegin = '\x1D';
// readPluralRules stops the header at the first kEnd, so these characters must never occur inside
// a stored name or text.
constexpr char kEnd = '\x1C';
constexpr char kField = '\x1E';
constexpr char kValue = '\x1F';

// What an entry may grow to once every variable is expanded: far above any text a widget shows,
// far below what would make a hostile table slow.
constexpr size_t kMaxExpansion = 64u << 10;

// Every name, category and text passes through here, so encoded can later be split on the
// separators without ambiguity.
std::string stripControl(std::string s) {
    std::erase_if(s, [](char c) { return c == kBegin || c == kEnd || c == kField || c == kValue; });
    return s;
}

// Always yields at least one part, and adjacent or trailing separators give empty parts; for
// example "a", kValue, "b", kValue splits into "a", "b" and "".
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t next = text.find(separator, start);
        parts.push_back(text.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start));
        if (next == std::string_view::npos) return parts;
        start = next + 1;
    }
}

// The variables a text names, in order; false, with the reason, when a slot carries flags, a
// width or a precision.
bool variablesNamedIn(std::string_view text, std::vector<std::string>& names, std::string& why) {
    // Only plural slots are collected; other pieces of the format are skipped, and a name used
    // twice is listed twice.
    FormatTokenizer tokens(text);
    FormatSpecifier piece;
    while (tokens.next(piece)) {
        if (piece.kind != FormatSpecifier::Kind::pluralSlot) continue;
        if (!piece.flags.empty() || piece.width >= 0 || piece.precision >= 0) {
            why = "its variable slot \"" + std::string(piece.source) + "\" has flags, a width or a precision";
            return false;
        }
        names.emplace_back(piece.variable);
    }
    return true;
}

// Walks the variables that a format names, each once: how deep they nest and how long the text
// can grow when all of them are expanded. A circle, a bad slot or too deep a nesting ends the walk
// with the reason.
class ExpansionCheck {
public:
    // Keeps a reference, so the variable map must outlive the check.
    explicit ExpansionCheck(const std::map<std::string, PluralFormat::Variable>& variables) : variables_(variables) {}

    // The longest expansion of a format key; nothing when the entry must be refused (see `why`).
    std::optional<size_t> formatLength(std::string_view formatKey) {
        // The format key's own slots sit at depth 1.
        auto expansion = textExpansion(formatKey, 1);
        if (!expansion) return std::nullopt;
        return expansion->length;
    }

    // Set by whichever step refused; meaningful only after formatLength has returned nothing.
    std::string why;

private:
    struct Expansion {
        int levels = 0;  // how many variables deep the text goes
        size_t length = 0;
    };

    // `depth`: the level that the variables named in the text sit at.
    std::optional<Expansion> textExpansion(std::string_view text, int depth) {
        std::vector<std::string> names;
        if (!variablesNamedIn(text, names, why)) return std::nullopt;
        // The length starts at the text's own size and adds each named variable's longest form; a
        // 10-byte text naming two variables of up to 30 bytes each gives 70.
        Expansion out{0, text.size()};
        for (const std::string& name : names) {
            auto inner = variableExpansion(name, depth);
            if (!inner) return std::nullopt;
            out.levels = std::max(out.levels, inner->levels);
            // Saturating at kMaxExpansion + 1 prevents overflow and still lets the caller see that
            // the limit was passed.
            out.length = std::min(out.length + inner->length, kMaxExpansion + 1);
        }
        return out;
    }

    std::optional<Expansion> variableExpansion(const std::string& name, int depth) {
        auto variable = variables_.find(name);
        // An unknown name is not an error; it adds neither length nor depth.
        if (variable == variables_.end()) return Expansion{};  // no rules: the slot prints nothing
        auto tooDeep = [&] {
            why = "its variables nest deeper than " + std::to_string(kMaxPluralNesting) + " levels";
            return std::nullopt;
        };
        if (depth > kMaxPluralNesting) return tooDeep();
        // The first visit inserts an empty optional; finding it still empty means the walk has
        // come back to the variable from inside its own forms.
        auto [seen, fresh] = seen_.try_emplace(name);
        if (!fresh) {
            if (!seen->second) {
                why = "its variable '" + name + "' names itself";
                return std::nullopt;
            }
            // Reached again, perhaps deeper than the first time.
            if (depth - 1 + seen->second->levels > kMaxPluralNesting) return tooDeep();
            return *seen->second;
        }
        Expansion out;
        // Only one form prints at a time, so length is the longest form rather than their sum, and
        // levels is one more than the deepest form.
        for (const auto& [category, text] : variable->second.forms) {
            auto inner = textExpansion(text, depth + 1);
            if (!inner) return std::nullopt;
            out.levels = std::max(out.levels, inner->levels);
            out.length = std::max(out.length, inner->length);
        }
        out.levels += 1;
        seen->second = out;  // map insertions deeper down leave the iterator valid
        return out;
    }

    const std::map<std::string, PluralFormat::Variable>& variables_;
    // Each variable walked: nothing while its own variants are being walked.
    std::map<std::string, std::optional<Expansion>> seen_;
};

}  // namespace

// Members that are not dictionaries, or whose spec type is not NSStringPluralRuleType, are skipped
// without refusal; so are forms outside the six categories and forms that are not strings.
std::optional<PluralFormat> PluralFormat::fromStringsDictEntry(const PropertyList& entry, std::string_view language,
                                                               std::string* refusal) {
    auto refuse = [&](std::string why) -> std::optional<PluralFormat> {
        if (refusal != nullptr) *refusal = std::move(why);
        return std::nullopt;
    };
    if (!entry.isDictionary()) return refuse("it is not a dictionary");
    if (entry.objectForKey("NSStringDeviceSpecificRuleType") != nullptr) {
        return refuse("variants by device (NSStringDeviceSpecificRuleType) are not read");
    }
    const PropertyList* key = entry.objectForKey("NSStringLocalizedFormatKey");
    if (key == nullptr || !key->isString()) return refuse("it has no text NSStringLocalizedFormatKey");
    PluralFormat format;
    format.formatKey_ = stripControl(key->asString());
    format.language_ = std::string(language);
    for (const auto& [name, value] : entry.asDictionary()) {
        if (name == "NSStringLocalizedFormatKey" || !value.isDictionary()) continue;
        const PropertyList* spec = value.objectForKey("NSStringFormatSpecTypeKey");
        if (spec == nullptr || !spec->isString() || spec->asString() != "NSStringPluralRuleType") continue;
        Variable variable;
        if (const PropertyList* type = value.objectForKey("NSStringFormatValueTypeKey"); type && type->isString()) {
            variable.valueType = stripControl(type->asString());
        }
        for (const char* category : {"zero", "one", "two", "few", "many", "other"}) {
            const PropertyList* text = value.objectForKey(category);
            if (text != nullptr && text->isString()) variable.forms[category] = stripControl(text->asString());
        }
        // Two names that become equal after stripping collapse into one; the later in dictionary
        // order wins.
        format.variables_[stripControl(name)] = std::move(variable);
    }
    // Checked only once all variables are gathered, since a form may name a variable stored later.
    ExpansionCheck check(format.variables_);
    auto length = check.formatLength(format.formatKey_);
    if (!length) return refuse(check.why);
    if (*length > kMaxExpansion) {
        return refuse("its variables expand to more than " + std::to_string(kMaxExpansion) + " bytes");
    }
    return format;
}

// Layout: kBegin, the language, then for each variable kField, its name, kValue, its value type,
// and kValue-separated category and text pairs; then kEnd and the format key. With no variables
// the key alone is returned, and it cannot start with kBegin because it was stripped.
std::string PluralFormat::encoded() const {
    if (variables_.empty()) return formatKey_;
    std::string out(1, kBegin);
    out += language_;
    for (const auto& [name, variable] : variables_) {
        out += kField;
        out += name;
        out += kValue;
        out += variable.valueType;
        for (const auto& [category, text] : variable.forms) {
            out += kValue;
            out += category;
            out += kValue;
            out += text;
        }
    }
    out += kEnd;
    out += formatKey_;
    return out;
}

// `text` is the whole input when there is no header; once kEnd is found it is the part after it,
// even if a record then fails to parse.
std::optional<PluralRules> readPluralRules(std::string_view encoded, std::string_view& text) {
    text = encoded;
    if (!encoded.starts_with(kBegin)) return std::nullopt;
    const size_t end = encoded.find(kEnd);
    if (end == std::string_view::npos) return std::nullopt;
    text = encoded.substr(end + 1);
    // split never returns an empty list, so records[0], the language, always exists.
    const std::vector<std::string_view> records = split(encoded.substr(1, end - 1), kField);
    PluralRules rules;
    rules.language = std::string(records[0]);
    for (size_t r = 1; r < records.size(); ++r) {
        const std::vector<std::string_view> fields = split(records[r], kValue);
        // Each record has its name, its value type, then category and text pairs, so its field
        // count must be even; "n", "d", "one", "x" is one valid record.
        if (fields.size() % 2 != 0) return std::nullopt;
        PluralFormat::Variable& variable = rules.variables[std::string(fields[0])];
        variable.valueType = std::string(fields[1]);
        for (size_t k = 2; k < fields.size(); k += 2) variable.forms[std::string(fields[k])] = std::string(fields[k + 1]);
    }
    return rules;
}

// An entry without a width rule yields nothing and leaves `refusal` untouched; only a malformed
// rule sets it.
std::optional<std::string> widestVariant(const PropertyList& entry, std::string* refusal) {
    if (!entry.isDictionary()) return std::nullopt;
    const PropertyList* rule = entry.objectForKey("NSStringVariableWidthRuleType");
    if (rule == nullptr) return std::nullopt;
    auto refuse = [&](std::string why) -> std::optional<std::string> {
        if (refusal != nullptr) *refusal = std::move(why);
        return std::nullopt;
    };
    if (!rule->isDictionary() || rule->asDictionary().empty()) return refuse("its width rule has no variants");
    std::optional<std::string> widest;
    unsigned long long widestWidth = 0;
    for (const auto& [width, text] : rule->asDictionary()) {
        // At most nine digits keeps std::stoull within range; since only a strictly larger width
        // replaces the current one, a tie keeps the first variant met.
        const bool whole = !width.empty() && width.size() <= 9 &&
                           std::all_of(width.begin(), width.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!whole) return refuse("its width \"" + width + "\" is not a whole number");
        if (!text.isString()) return refuse("its variant for width " + width + " is not a text");
        const unsigned long long value = std::stoull(width);
        if (!widest || value > widestWidth) {
            widest = stripControl(text.asString());
            widestWidth = value;
        }
    }
    return widest;
}

// ICU locale ids use underscores, so "pt-BR" becomes "pt_BR".
std::string pluralCategoryForLanguage(std::string_view language, double value, bool isInteger) {
    std::string id(language);
    for (char& c : id) {
        if (c == '-') c = '_';
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icu::Locale(id.c_str()), status));
    // Unknown locales, ICU failures and NaN or infinite values all fall back to "other".
    if (U_FAILURE(status) || !rules || !std::isfinite(value)) return "other";
    // A whole double is an integer operand for the rules (no visible fraction digits).
    double operand = isInteger ? std::trunc(value) : value;
    icu::UnicodeString keyword = rules->select(operand);
    std::string out;
    keyword.toUTF8String(out);
    return out;
}

std::optional<std::string> PluralRules::variantFor(const std::string& name, double value, bool isInteger) const {
    auto variable = variables.find(name);
    if (variable == variables.end()) return std::nullopt;
    const auto& forms = variable->second.forms;
    // An explicit zero form wins for 0 whatever category the language gives; in English, 0 would
    // otherwise map to "other".
    if (value == 0.0) {
        if (auto it = forms.find("zero"); it != forms.end()) return it->second;
    }
    if (auto it = forms.find(pluralCategoryForLanguage(language, value, isInteger)); it != forms.end()) {
        return it->second;
    }
    if (auto it = forms.find("other"); it != forms.end()) return it->second;
    // An empty text means the variable is known but has no usable form, so the slot prints
    // nothing; nothing at all means the name is unknown.
    return std::string();
}

// Unlike variantFor, this uses neither the zero shortcut nor the "other" fallback: it is true only
// when the language's own category has a form.
bool PluralRules::hasOwnVariantFor(const std::string& name, double value, bool isInteger) const {
    auto variable = variables.find(name);
    if (variable == variables.end() || language.empty() || !std::isfinite(value)) return false;
    return variable->second.forms.count(pluralCategoryForLanguage(language, value, isInteger)) > 0;
}

}  // namespace foundation
