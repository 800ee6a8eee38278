#include "platform/foundation/StringsDict.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>

#include <cmath>
#include <memory>

namespace foundation {

namespace {

// Separators of the encoded slot; table texts never hold these control characters.
constexpr char kBegin = '\x1D';
constexpr char kEnd = '\x1C';
constexpr char kField = '\x1E';
constexpr char kValue = '\x1F';

std::string stripControl(std::string s) {
    std::erase_if(s, [](char c) { return c == kBegin || c == kEnd || c == kField || c == kValue; });
    return s;
}

}  // namespace

std::optional<PluralFormat> PluralFormat::fromStringsDictEntry(const PropertyList& entry, std::string_view language) {
    if (!entry.isDictionary()) return std::nullopt;
    const PropertyList* key = entry.objectForKey("NSStringLocalizedFormatKey");
    if (key == nullptr || !key->isString()) return std::nullopt;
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
        format.variables_[stripControl(name)] = std::move(variable);
    }
    return format;
}

std::string PluralFormat::encoded() const {
    std::string out;
    size_t i = 0;
    while (i < formatKey_.size()) {
        size_t slot = formatKey_.find("#@", i);
        if (slot == std::string::npos) break;
        size_t nameStart = slot + 2;
        size_t nameEnd = formatKey_.find('@', nameStart);
        if (nameEnd == std::string::npos) break;
        out.append(formatKey_, i, nameStart - i);
        std::string name = formatKey_.substr(nameStart, nameEnd - nameStart);
        out += name;
        if (auto it = variables_.find(name); it != variables_.end()) {
            out += kBegin;
            out += language_;
            out += kField;
            out += it->second.valueType;
            for (const auto& [category, text] : it->second.forms) {
                out += kField;
                out += category;
                out += kValue;
                out += text;
            }
            out += kEnd;
        }
        out += '@';
        i = nameEnd + 1;
    }
    out.append(formatKey_, i, std::string::npos);
    return out;
}

std::optional<PluralSlot> readPluralSlot(std::string_view text, size_t& consumed) {
    size_t stop = text.find_first_of(std::string_view("@\x1D", 2));
    if (stop == std::string_view::npos) return std::nullopt;
    PluralSlot slot;
    slot.name = std::string(text.substr(0, stop));
    if (text[stop] == '@') {
        consumed = stop + 1;
        return slot;
    }
    size_t end = text.find(kEnd, stop);
    if (end == std::string_view::npos || end + 1 >= text.size() || text[end + 1] != '@') return std::nullopt;
    std::string_view body = text.substr(stop + 1, end - stop - 1);
    std::vector<std::string_view> fields;
    for (size_t start = 0;;) {
        size_t next = body.find(kField, start);
        fields.push_back(body.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start));
        if (next == std::string_view::npos) break;
        start = next + 1;
    }
    if (fields.size() < 2) return std::nullopt;
    slot.language = std::string(fields[0]);
    slot.variable.valueType = std::string(fields[1]);
    for (size_t k = 2; k < fields.size(); ++k) {
        size_t sep = fields[k].find(kValue);
        if (sep == std::string_view::npos) return std::nullopt;
        slot.variable.forms[std::string(fields[k].substr(0, sep))] = std::string(fields[k].substr(sep + 1));
    }
    consumed = end + 2;
    return slot;
}

std::string pluralCategoryForLanguage(std::string_view language, double value, bool isInteger) {
    std::string id(language);
    for (char& c : id) {
        if (c == '-') c = '_';
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icu::Locale(id.c_str()), status));
    if (U_FAILURE(status) || !rules || !std::isfinite(value)) return "other";
    // A whole double is an integer operand for the rules (no visible fraction digits).
    double operand = isInteger ? std::trunc(value) : value;
    icu::UnicodeString keyword = rules->select(operand);
    std::string out;
    keyword.toUTF8String(out);
    return out;
}

std::string PluralSlot::variantFor(double value, bool isInteger) const {
    const auto& forms = variable.forms;
    if (value == 0.0) {
        if (auto it = forms.find("zero"); it != forms.end()) return it->second;
    }
    if (auto it = forms.find(pluralCategoryForLanguage(language, value, isInteger)); it != forms.end()) {
        return it->second;
    }
    if (auto it = forms.find("other"); it != forms.end()) return it->second;
    return {};
}

bool PluralSlot::hasOwnVariantFor(double value, bool isInteger) const {
    if (language.empty() || !std::isfinite(value)) return false;
    return variable.forms.count(pluralCategoryForLanguage(language, value, isInteger)) > 0;
}

}  // namespace foundation
