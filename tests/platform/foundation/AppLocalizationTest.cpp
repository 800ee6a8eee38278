/*
 * Checks that AppLocalization answers from the main bundle and the current locale by default,
 * sends keys and table names through installed lookups, and falls back to the bundle and current
 * locale once the lookups are cleared with null.
 */
#include "platform/foundation/AppLocalization.h"
#include "platform/foundation/NSBundle.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

using foundation::AppLocalization;
using foundation::NSBundle;
using foundation::NSLocale;

TEST(AppLocalization, InstalledLookupReplacesTheBundlesTables) {
    // Restores both lookups when the test ends, so lookups installed here do not reach other
    // tests.
    testsupport::ScopedEnvironment environment;
    const std::string fromBundle = NSBundle::mainBundle()->localizedStringForKey("tomorrow", std::nullopt, std::nullopt);
    EXPECT_EQ(AppLocalization::localizedString("tomorrow"), fromBundle);
    // A key that no table holds comes back unchanged.
    EXPECT_EQ(AppLocalization::localizedString("no.such.key.anywhere"), "no.such.key.anywhere");

    std::vector<std::string> asked;
    AppLocalization::setStringLookup([&](const std::string& key, const std::string& table) {
        asked.push_back(table + ":" + key);
        return "<" + key + ">";
    });
    AppLocalization::setLocaleLookup([] { return NSLocale::localeWithLocaleIdentifier("pt_BR"); });
    EXPECT_EQ(AppLocalization::localizedString("g", "Measurement"), "<g>");
    EXPECT_EQ(AppLocalization::localizedString("today"), "<today>");
    // The table name reaches the lookup as given; with no table it gets an empty string, hence
    // ":today".
    EXPECT_EQ(asked, (std::vector<std::string>{"Measurement:g", ":today"}));
    EXPECT_EQ(AppLocalization::locale().localeIdentifier(), "pt_BR");

    // A null lookup removes the installed one rather than installing an empty function.
    AppLocalization::setStringLookup(nullptr);
    AppLocalization::setLocaleLookup(nullptr);
    EXPECT_EQ(AppLocalization::localizedString("tomorrow"), fromBundle);
    EXPECT_EQ(AppLocalization::locale(), NSLocale::currentLocale());
}
