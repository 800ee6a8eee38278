#include "platform/foundation/NSLocale.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

using foundation::NSLocale;

TEST(NSLocale, ComponentsOfIdentifiers) {
    struct Case { const char* id; const char* language; const char* script; const char* country; };
    const Case cases[] = {
        {"pt-BR", "pt", "", "BR"},
        {"zh-Hant-TW", "zh", "Hant", "TW"},
        {"zh_Hans", "zh", "Hans", ""},
        {"nb", "nb", "", ""},
        {"es-419", "es", "", "419"},
        {"EN", "en", "", ""},
    };
    for (const Case& c : cases) {
        auto parts = NSLocale::componentsFromLocaleIdentifier(c.id);
        auto get = [&](const char* key) { return parts.count(key) ? parts[key] : std::string(); };
        EXPECT_EQ(get("kCFLocaleLanguageCodeKey"), c.language) << c.id;
        EXPECT_EQ(get("kCFLocaleScriptCodeKey"), c.script) << c.id;
        EXPECT_EQ(get("kCFLocaleCountryCodeKey"), c.country) << c.id;
    }
    EXPECT_TRUE(NSLocale::componentsFromLocaleIdentifier("").empty());
}

TEST(NSLocale, SeparatorsComeFromTheLocale) {
    EXPECT_EQ(NSLocale::localeWithLocaleIdentifier("en_US").decimalSeparator(), ".");
    EXPECT_EQ(NSLocale::localeWithLocaleIdentifier("de").decimalSeparator(), ",");
    EXPECT_EQ(NSLocale::localeWithLocaleIdentifier("de").groupingSeparator(), ".");
    EXPECT_EQ(NSLocale::localeWithLocaleIdentifier("ru").decimalSeparator(), ",");
}

TEST(NSLocale, PreferredLanguagesFollowTheSettingThenLANG) {
    testsupport::ScopedEnvironment environment;
    const char* saved = std::getenv("LANG");
    std::string savedValue = saved ? saved : "";

    NSLocale::setPreferredLanguages(std::vector<std::string>{"pt-BR", "en"});
    EXPECT_EQ(NSLocale::preferredLanguages(), (std::vector<std::string>{"pt-BR", "en"}));
    EXPECT_EQ(NSLocale::currentLocale().languageCode(), "pt");
    EXPECT_EQ(NSLocale::currentLocale().decimalSeparator(), ",");

    NSLocale::setPreferredLanguages(std::nullopt);
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(NSLocale::preferredLanguages(), (std::vector<std::string>{"de-DE"}));
    setenv("LANG", "C.UTF-8", 1);
    EXPECT_TRUE(NSLocale::preferredLanguages().empty());
    EXPECT_EQ(NSLocale::currentLocale().decimalSeparator(), ".");
    unsetenv("LANG");
    EXPECT_TRUE(NSLocale::preferredLanguages().empty());

    if (saved) setenv("LANG", savedValue.c_str(), 1);
}
