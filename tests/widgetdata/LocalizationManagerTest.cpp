/*
 * Tests LocalizationManager against a small bundle written to a fresh temp directory for each
 * test, which the fixture makes the main bundle. The cases cover how device preferences map to an
 * app language, that the language is fixed when a manager is created, fallbacks for empty and
 * missing texts, bundle lookup for a language without its own folder, and plural-aware count
 * strings, including fractions. Because a manager reads the preferred languages only when
 * constructed, every test sets the preference first and then creates the manager through
 * managerFor.
 */
#include "widgetdata/LocalizationManager.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLocale.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <utility>

namespace fs = std::filesystem;
using foundation::NSBundle;
using foundation::NSLocale;

namespace {

// Creates the parent folders first. The binary mode writes the UTF-8 bytes unchanged.
void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A ".stringsdict" table of plural entries, each a key and the forms of its one variable.
std::string pluralTable(std::initializer_list<std::pair<const char*, std::string>> entries) {
    // Builds a plist XML document. Each entry's format is "%#@n@", with one integer ("d") variable
    // n. Its forms are spliced in raw as key/string pairs.
    std::string text = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>";
    for (const auto& [key, forms] : entries) {
        text += std::string("<key>") + key + "</key><dict>"
                "<key>NSStringLocalizedFormatKey</key><string>%#@n@</string><key>n</key><dict>"
                "<key>NSStringFormatSpecTypeKey</key><string>NSStringPluralRuleType</string>"
                "<key>NSStringFormatValueTypeKey</key><string>d</string>" + forms + "</dict></dict>";
    }
    return text + "</dict></plist>";
}

std::string cupsDict(const std::string& forms) { return pluralTable({{"cups.count", forms}}); }

// A main bundle of its own with English and Russian tables (and no German folder).
class LocalizationFixture : public ::testing::Test {
protected:
    void SetUp() override {
        static int serial = 0;
        // The serial gives each test in one process its own directory; the pid separates parallel
        // processes.
        root_ = fs::temp_directory_path() / ("lang-l10n-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
        // English leaves empty.both empty and is the only language with only.en. Russian below
        // leaves empty.ru and empty.both empty. There is no de folder.
        write(root_ / "en.lproj/Localizable.strings",
              "\"energy\" = \"Energy\"; \"empty.ru\" = \"English text\"; \"empty.both\" = \"\";"
              "\"only.en\" = \"English only\"; \"plain.count\" = \"%d items\";");
        write(root_ / "en.lproj/Localizable.stringsdict",
              cupsDict("<key>one</key><string>%d cup</string><key>other</key><string>%d cups</string>"));
        write(root_ / "ru.lproj/Localizable.strings",
              "\"energy\" = \"Энергия\"; \"empty.ru\" = \"\"; \"empty.both\" = \"\"; \"plain.count\" = \"%d шт.\";");
        write(root_ / "ru.lproj/Localizable.stringsdict",
              cupsDict("<key>one</key><string>%d чашка</string><key>few</key><string>%d чашки</string>"
                       "<key>many</key><string>%d чашек</string><key>other</key><string>%d чашки</string>"));
        // Polish has only the plain count and the two slice entries.
        write(root_ / "pl.lproj/Localizable.strings", "\"plain.count\" = \"%d szt.\";");
        // Wording without the number, with and without the form Polish gives fractions ("other").
        const std::string threeForms = "<key>one</key><string>plasterek</string>"
                                       "<key>few</key><string>plasterki</string>"
                                       "<key>many</key><string>plasterków</string>";
        // slice.word has an "other" form for fractions; slice.three deliberately lacks it.
        write(root_ / "pl.lproj/Localizable.stringsdict",
              pluralTable({{"slice.word", threeForms + "<key>other</key><string>plasterka</string>"},
                           {"slice.three", threeForms}}));
        // The bundle is pointed here only after every file exists.
        NSBundle::setMainBundlePath(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    // A manager created while the device prefers `language`.
    static std::unique_ptr<LocalizationManager> managerFor(const std::string& language) {
        NSLocale::setPreferredLanguages(std::vector<std::string>{language});
        return std::make_unique<LocalizationManager>();
    }
    testsupport::ScopedEnvironment environment_;
    fs::path root_;
};

}  // namespace

// Only the first preference counts (de-AT then ru gives de). Case is normalized (EN becomes en).
// No preference gives en. zh-Hant-TW reports device zh but app zh-Hans, and uk has no app
// language, so it becomes en.
TEST_F(LocalizationFixture, DeviceLanguageAndAppLanguage) {
    struct Case { std::vector<std::string> preferred; const char* device; const char* app; };
    const Case cases[] = {
        {{"pt-BR"}, "pt", "pt"}, {{"zh-Hant-TW"}, "zh", "zh-Hans"}, {{"nb"}, "nb", "nb"},
        {{"uk"}, "uk", "en"},    {{"es-419"}, "es", "es"},          {{"EN"}, "en", "en"},
        {{"es-MX"}, "es", "es"}, {{}, "en", "en"},                   {{"de-AT", "ru"}, "de", "de"},
    };
    for (const Case& c : cases) {
        NSLocale::setPreferredLanguages(c.preferred);
        EXPECT_EQ(deviceLanguageCode(), c.device);
        LocalizationManager manager;
        EXPECT_EQ(manager.currentSystemLanguageCode(), c.device);
        EXPECT_EQ(manager.currentLanguageCode(), c.app) << c.device;
    }
}

TEST_F(LocalizationFixture, LanguageIsReadOnceAtCreation) {
    auto manager = managerFor("ru");
    // Changing the preference after creation must not change this manager.
    NSLocale::setPreferredLanguages(std::vector<std::string>{"de"});
    EXPECT_EQ(manager->currentLanguageCode(), "ru");
    EXPECT_EQ(manager->exercisesFileName(), "jusk_exercise_ru");
    auto codes = manager->availableLanguageCodes();
    ASSERT_EQ(codes.size(), AppLanguage::count);
    // Codes come back in kAppLanguages order, which begins with the four checked below.
    for (size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(codes[i], kAppLanguages[i].code);
    EXPECT_EQ(std::vector<std::string>(codes.begin(), codes.begin() + 4),
              (std::vector<std::string>{"zh-Hans", "da", "nl", "en"}));
}

TEST_F(LocalizationFixture, EmptyTextFallsBackToEnglishMissingKeyDoesNot) {
    auto ru = managerFor("ru");
    struct Case { const char* key; const char* text; };
    const Case russian[] = {
        {"energy", "Энергия"},
        {"empty.ru", "English text"},  // empty in Russian: the English text
        {"empty.both", ""},            // empty in English too: stays empty
        {"only.en", "only.en"},        // missing in Russian: the key, not the English text
        {"nowhere", "nowhere"},
    };
    for (const Case& c : russian) EXPECT_EQ(ru->localizedString(c.key), c.text) << c.key;
    auto en = managerFor("en");
    EXPECT_EQ(en->localizedString("empty.both"), "");
    EXPECT_EQ(en->localizedString("only.en"), "English only");
    // The fixture has no Measurement table, so even a key present in Localizable comes back as the
    // key.
    EXPECT_EQ(en->localizedString("energy", std::string("Measurement")), "energy");
}

TEST_F(LocalizationFixture, MissingLanguageFolderIsServedByTheMainBundleAndCached) {
    auto de = managerFor("de");
    EXPECT_EQ(de->currentLanguageCode(), "de");
    // A language with no .lproj folder is served by the main bundle itself.
    auto bundle = de->localizationBundleForCurrentLanguage();
    EXPECT_EQ(bundle->bundlePath(), NSBundle::mainBundle()->bundlePath());
    // The main bundle answers from its best localization for the device.
    EXPECT_EQ(de->localizedString("energy"), "Energy");

    auto ru = managerFor("ru");
    // A second lookup for the same language returns the same bundle object, so it is cached.
    auto first = ru->localizationBundle(AppLanguage::language("ru"));
    EXPECT_EQ(first->bundlePath(), root_ / "ru.lproj");
    EXPECT_EQ(ru->localizationBundle(AppLanguage::language("ru")), first);
}

TEST_F(LocalizationFixture, CountStrings) {
    struct Case { const char* language; const char* key; double count; const char* text; };
    const Case cases[] = {
        {"ru", "cups.count", 3, "3 чашки"},
        {"ru", "cups.count", 5, "5 чашек"},
        {"ru", "cups.count", 21, "21 чашка"},
        {"ru", "cups.count", 1.5, "2 чашки"},  // few: the representative 2 picks the wording
        {"ru", "plain.count", 1.5, "2 шт."},
        {"ru", "plain.count", 3, "3 шт."},
        {"pl", "plain.count", 2.5, "2 szt."},
        {"pl", "slice.word", 1.5, "plasterka"},  // the fraction's own form, not the few of 2
        {"pl", "slice.word", 22.5, "plasterka"},
        {"pl", "slice.word", 2, "plasterki"},
        {"pl", "slice.word", 5, "plasterków"},
        {"pl", "slice.three", 1.5, "plasterki"},  // no form for fractions: few, by the representative 2
        {"ru", "cups.count", 2.5, "2 чашки"},     // a format that prints its number keeps the representative
        {"en", "cups.count", 3, "3 cups"},
        {"en", "cups.count", 1, "1 cup"},
        {"en", "cups.count", 1.5, "5 cups"},  // many under the simple rule
        {"en", "cups.count", 0.5, "1 cup"},   // one
        {"en", "plain.count", 0.5, "1 items"},
        {"en", "plain.count", -4, "-4 items"},
    };
    for (const Case& c : cases) {
        // A fresh manager per case, since the language is read only at creation.
        auto manager = managerFor(c.language);
        EXPECT_EQ(manager->localizedCountString(c.key, c.count), c.text) << c.language << " " << c.count;
    }
}
