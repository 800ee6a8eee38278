/*
 * Builds a throwaway bundle on disk with en, ru and pt language folders and checks how NSBundle
 * looks up localized text. One test opens a single language folder as its own bundle. The other
 * opens the root, where the preferred languages choose the folder. The ru folder holds a
 * Measurement table as both a stringsdict and a strings file, to show which one wins for a shared
 * key.
 */
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSStringLocalized.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using foundation::NSBundle;
using foundation::NSLocale;

namespace {

void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class NSBundleLocalized : public ::testing::Test {
protected:
    void SetUp() override {
        // A static counter plus the process id gives every test its own folder, so tests run in
        // sequence or in parallel processes never share files.
        static int serial = 0;
        root_ = fs::temp_directory_path() / ("lang-bundle-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
        // The empty value and the en-only key exercise fallbacks; ru and pt lack only.en.
        write(root_ / "en.lproj/Localizable.strings", "\"energy\" = \"Energy\";\n\"empty\" = \"\";\n\"only.en\" = \"English\";");
        write(root_ / "ru.lproj/Localizable.strings", "\"energy\" = \"Энергия\";\n\"empty\" = \"\";");
        write(root_ / "ru.lproj/Measurement.stringsdict",
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>unit.cup %d</key><dict>"
              "<key>NSStringLocalizedFormatKey</key><string>%#@n@</string><key>n</key><dict>"
              "<key>NSStringFormatSpecTypeKey</key><string>NSStringPluralRuleType</string>"
              "<key>NSStringFormatValueTypeKey</key><string>d</string>"
              "<key>one</key><string>%d чашка</string><key>few</key><string>%d чашки</string>"
              "<key>many</key><string>%d чашек</string><key>other</key><string>%d чашки</string>"
              "</dict></dict></dict></plist>");
        write(root_ / "ru.lproj/Measurement.strings", "\"unit.cup %d\" = \"ignored\"; \"unit.ml %d\" = \"%d мл\";");
        write(root_ / "pt.lproj/Localizable.strings", "\"energy\" = \"Energia\";");
    }
    // Removes the whole tree so that nothing carries over into the next test.
    void TearDown() override { fs::remove_all(root_); }
    testsupport::ScopedEnvironment environment_;
    fs::path root_;
};

}  // namespace

TEST_F(NSBundleLocalized, LanguageFolderAsBundle) {
    auto ru = NSBundle::bundleWithPath(root_ / "ru.lproj");
    ASSERT_TRUE(ru);
    EXPECT_EQ(ru->localizedStringForKey("energy", std::nullopt, std::nullopt), "Энергия");
    EXPECT_EQ(ru->localizedStringForKey("empty", std::nullopt, std::nullopt), "");
    // A key the table lacks is the key itself (or the given value), never another language's text.
    EXPECT_EQ(ru->localizedStringForKey("only.en", std::nullopt, std::nullopt), "only.en");
    EXPECT_EQ(ru->localizedStringForKey("only.en", std::string("fallback"), std::nullopt), "fallback");
    // An empty given value counts as none, so the key comes back.
    EXPECT_EQ(ru->localizedStringForKey("only.en", std::string(), std::nullopt), "only.en");
    // A table name with no file gives back the key, even though Localizable has a value for it.
    EXPECT_EQ(ru->localizedStringForKey("energy", std::nullopt, std::string("Missing")), "energy");
    // The plural entry wins over the same key of the text table and uses Russian rules.
    EXPECT_EQ(ru->localizedStringForKey("unit.ml %d", std::nullopt, std::string("Measurement")), "%d мл");
    const std::string cups = ru->localizedStringForKey("unit.cup %d", std::nullopt, std::string("Measurement"));
    const NSLocale en = NSLocale::localeWithLocaleIdentifier("en");
    // The locale is English, yet the counts still follow Russian rules: 1 is one, 3 is few, 5 is
    // many.
    EXPECT_EQ(foundation::stringWithFormat(cups, en, 1), "1 чашка");
    EXPECT_EQ(foundation::stringWithFormat(cups, en, 3), "3 чашки");
    EXPECT_EQ(foundation::stringWithFormat(cups, en, 5), "5 чашек");
}

TEST_F(NSBundleLocalized, RootBundleServesThePreferredLocalization) {
    NSBundle bundle(root_);
    struct Case { std::vector<std::string> preferred; const char* energy; };
    // Region suffixes are dropped to find ru and pt. uk has no folder, so the next preferred
    // language is tried, and en answers when nothing matches, including for an empty list.
    const Case cases[] = {
        {{"ru"}, "Энергия"}, {{"ru-RU"}, "Энергия"}, {{"pt-BR"}, "Energia"},
        {{"uk"}, "Energy"},  {{"uk", "pt"}, "Energia"}, {{}, "Energy"},
    };
    for (const Case& c : cases) {
        NSLocale::setPreferredLanguages(c.preferred);
        EXPECT_EQ(bundle.localizedStringForKey("energy", std::nullopt, std::nullopt), c.energy)
            << (c.preferred.empty() ? "none" : c.preferred.front());
    }
}
