// Locales: an identifier such as "de", "pt_BR" or "zh-Hans", with the services the system asks of
// it (separators, language code, parsing an identifier into its components), and the device's
// language settings: the ordered preferred languages and the current locale.
//
// The device settings belong to the process's environment (Environment.h). The preferred languages
// come from an explicit setting (the programs' --lang option) or else from the LANG environment
// variable; the current locale follows the same source. Readers may call from any thread.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

class NSLocale {
public:
    // The current locale of the device.
    NSLocale();
    static NSLocale localeWithLocaleIdentifier(std::string_view identifier);
    static NSLocale currentLocale();

    const std::string& localeIdentifier() const { return identifier_; }
    // The language part ("pt" for "pt_BR"); empty when the identifier names none.
    std::string languageCode() const;
    std::string decimalSeparator() const;
    std::string groupingSeparator() const;
    // Whether the locale writes the percent sign before the number ("%23" in Turkish).
    bool percentSignPrecedesNumber() const;

    // The identifier in ICU's form ("zh_Hans_TW"); used by the formatters of this layer.
    std::string icuIdentifier() const;

    // Components keyed as the platform keys them: "kCFLocaleLanguageCodeKey",
    // "kCFLocaleScriptCodeKey", "kCFLocaleCountryCodeKey". Missing parts are left out.
    static std::map<std::string, std::string> componentsFromLocaleIdentifier(std::string_view identifier);

    // The device's preferred languages, first choice first ("pt-BR"); may be empty.
    static std::vector<std::string> preferredLanguages();
    // Overrides the device's preferred languages (and so the current locale); nullopt goes back
    // to the environment.
    static void setPreferredLanguages(std::optional<std::vector<std::string>> languages);

    bool operator==(const NSLocale&) const = default;

private:
    explicit NSLocale(std::string identifier) : identifier_(std::move(identifier)) {}
    std::string identifier_;
};

}  // namespace foundation
