/*
 * Tests how LocalizationManager picks its language. Until shared preferences are assigned it
 * follows the device's preferred language. Once they are assigned, a non-empty custom code stored
 * there wins over the device language. Assigning also writes the device language into the
 * preferences. The last test checks that installing the app localization hook makes foundation's
 * locale and string lookup follow the app language rather than the device.
 */
#include "widgetdata/LocalizationManager.h"

#include "platform/foundation/AppLocalization.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSLocale.h"
#include "store/SharedPreference.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;
using foundation::NSFileManager;
using foundation::NSLocale;

namespace {

// A container of its own, so the preferences suite starts empty.
class SharedLanguage : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes running at the same time from sharing
        // one container.
        container_ = fs::temp_directory_path() / ("lang-prefs-" + std::to_string(getpid()));
        fs::create_directories(container_);
        // SharedPreference objects built in the test bodies come after this override, so they read
        // and write inside the fresh directory.
        NSFileManager::defaultManager().setContainerOverride(container_);
        // With "ru-RU" the device language reads back as "ru", the fallback every test here
        // expects.
        NSLocale::setPreferredLanguages(std::vector<std::string>{"ru-RU"});
    }
    void TearDown() override { fs::remove_all(container_); }
    testsupport::ScopedEnvironment environment_;
    fs::path container_;
};

}  // namespace

TEST_F(SharedLanguage, CustomLanguageCountsOnlyOnceAssigned) {
    SharedPreference preferences;
    preferences.setCustomLanguageCode(std::string("ES-MX"));
    LocalizationManager manager;
    // The custom code is set but not seen yet, so the device language still applies.
    EXPECT_EQ(manager.currentLanguageCode(), "ru");  // not handed over yet
    manager.assignSharedPreferences(preferences);
    // The effective code is the stored code lowercased, while the current code below keeps "MX" in
    // capitals.
    EXPECT_EQ(manager.effectiveLanguageCode(), "es-mx");
    EXPECT_EQ(manager.currentLanguageCode(), "es-MX");
    // Read afresh on every call; an empty custom code is ignored.
    preferences.setCustomLanguageCode(std::string("pt-BR"));
    // "pt-BR" comes back without its region, unlike "es-MX" above.
    EXPECT_EQ(manager.currentLanguageCode(), "pt");
    preferences.setCustomLanguageCode(std::string(""));
    EXPECT_EQ(manager.currentLanguageCode(), "ru");
    preferences.setCustomLanguageCode(std::nullopt);
    EXPECT_EQ(manager.effectiveLanguageCode(), "ru");
}

TEST_F(SharedLanguage, AssigningRecordsTheDeviceLanguage) {
    struct Case { std::optional<std::string> stored; };
    // Nothing stored, a different language, and the same language: every case must end up holding
    // "ru".
    const Case cases[] = {{std::nullopt}, {std::string("de")}, {std::string("ru")}};
    for (const Case& c : cases) {
        SharedPreference preferences;
        preferences.setSystemLanguageCode(c.stored);
        LocalizationManager manager;
        manager.assignSharedPreferences(preferences);
        EXPECT_EQ(preferences.systemLanguageCode(), std::optional<std::string>("ru"));
    }
}

// There is no fixture here, so no container override is set; only the scoped environment is
// restored.
TEST(AppLocalizationHook, TheAppLookupFollowsTheAppLanguage) {
    testsupport::ScopedEnvironment environment;
    // Ukrainian is not an app language: the device locale says "uk", the app's locale English.
    NSLocale::setPreferredLanguages(std::vector<std::string>{"uk"});
    // Before the hook is installed, foundation's locale follows the device's "uk".
    EXPECT_EQ(foundation::AppLocalization::locale().languageCode(), "uk");
    LocalizationManager::installAppLocalization();
    EXPECT_EQ(foundation::AppLocalization::locale().languageCode(), "en");
    EXPECT_EQ(foundation::AppLocalization::localizedString("today"), localizedString("today"));
    EXPECT_EQ(foundation::AppLocalization::localizedString("unit.ml %d", "Measurement"),
              localizedString("unit.ml %d", std::string("Measurement")));
}
