#include "platform/foundation/NSLocale.h"

#include "platform/foundation/Environment.h"

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/uloc.h>

#include <cstdlib>
#include <memory>

namespace foundation {

namespace {

// "de_DE.UTF-8@euro" -> "de-DE"; C and POSIX name no language.
std::optional<std::string> languageFromEnvironment() {
    const char* lang = std::getenv("LANG");
    if (lang == nullptr) return std::nullopt;
    std::string value(lang);
    value = value.substr(0, value.find_first_of(".@"));
    if (value.empty() || value == "C" || value == "POSIX") return std::nullopt;
    for (char& c : value) {
        if (c == '_') c = '-';
    }
    return value;
}

std::string toICU(std::string_view identifier) {
    std::string id(identifier);
    for (char& c : id) {
        if (c == '-') c = '_';
    }
    return id;
}

std::string toUTF8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

icu::DecimalFormatSymbols symbolsFor(const NSLocale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    icu::DecimalFormatSymbols symbols(icu::Locale(locale.icuIdentifier().c_str()), status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        return icu::DecimalFormatSymbols(icu::Locale::getRoot(), status);
    }
    return symbols;
}

}  // namespace

NSLocale::NSLocale() : NSLocale(currentLocale()) {}

NSLocale NSLocale::localeWithLocaleIdentifier(std::string_view identifier) {
    return NSLocale(std::string(identifier));
}

NSLocale NSLocale::currentLocale() {
    std::vector<std::string> languages = preferredLanguages();
    if (languages.empty()) return NSLocale(std::string("en_US_POSIX"));
    return NSLocale(toICU(languages.front()));
}

std::string NSLocale::icuIdentifier() const {
    return toICU(identifier_);
}

std::string NSLocale::languageCode() const {
    auto components = componentsFromLocaleIdentifier(identifier_);
    auto it = components.find("kCFLocaleLanguageCodeKey");
    return it == components.end() ? std::string() : it->second;
}

std::string NSLocale::decimalSeparator() const {
    return toUTF8(symbolsFor(*this).getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
}

std::string NSLocale::groupingSeparator() const {
    return toUTF8(symbolsFor(*this).getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
}

bool NSLocale::percentSignPrecedesNumber() const {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(
        icu::NumberFormat::createPercentInstance(icu::Locale(icuIdentifier().c_str()), status));
    auto* decimal = dynamic_cast<icu::DecimalFormat*>(format.get());
    if (U_FAILURE(status) || decimal == nullptr) return false;
    icu::UnicodeString prefix;
    decimal->getPositivePrefix(prefix);
    return prefix.indexOf(static_cast<char16_t>(u'%')) >= 0;
}

std::map<std::string, std::string> NSLocale::componentsFromLocaleIdentifier(std::string_view identifier) {
    std::map<std::string, std::string> out;
    std::string id = toICU(identifier);
    if (id.empty()) return out;
    icu::Locale locale(id.c_str());
    if (locale.isBogus()) return out;
    auto put = [&](const char* key, const char* value) {
        if (value != nullptr && *value != '\0') out[key] = value;
    };
    put("kCFLocaleLanguageCodeKey", locale.getLanguage());
    put("kCFLocaleScriptCodeKey", locale.getScript());
    put("kCFLocaleCountryCodeKey", locale.getCountry());
    return out;
}

std::vector<std::string> NSLocale::preferredLanguages() {
    if (auto languages = Environment::current().preferredLanguages()) return std::move(*languages);
    if (auto lang = languageFromEnvironment()) return {*lang};
    return {};
}

void NSLocale::setPreferredLanguages(std::optional<std::vector<std::string>> languages) {
    Environment::current().setPreferredLanguages(std::move(languages));
}

}  // namespace foundation
