#include "widgetdata/MeasurementManager.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLocale.h"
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

// Each key's text names the key, so a test sees which key was chosen and what filled it.
std::string table(const char* tag) {
    std::string text;
    for (const char* unit : {"ml", "oz", "cup"}) {
        for (const char* length : {"", ".short"}) {
            for (const char* spec : {"%d", "%g"}) {
                std::string key = std::string("unit.") + unit + length + " " + spec;
                text += "\"" + key + "\" = \"" + tag + " " + key.substr(0, key.size() - 3) + " " + spec + "\";\n";
            }
        }
    }
    return text;
}

class WaterTexts : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("lang-water-" + std::to_string(getpid()));
        write(root_ / "en.lproj/Measurement.strings", table("en"));
        write(root_ / "de.lproj/Measurement.strings", table("de"));
        NSBundle::setMainBundlePath(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    testsupport::ScopedEnvironment environment_;
    fs::path root_;
};

}  // namespace

// The key and its argument follow the amount as the water texts show it, with one fraction digit
// at most: the whole-number key when the shown number has none, else the decimal key.
TEST_F(WaterTexts, KeysAndArgumentsInEnglish) {
    NSLocale::setPreferredLanguages(std::vector<std::string>{"en"});
    struct Case { long unit; double amount; const char* number; const char* text; const char* shortText; };
    const Case cases[] = {
        {0, 99.99, "100", "en unit.ml 100", "en unit.ml.short 100"},
        {0, 250.9, "250.9", "en unit.ml 250.9", "en unit.ml.short 250.9"},
        {0, 1.07, "1.1", "en unit.ml 1.1", "en unit.ml.short 1.1"},
        {0, 0, "0", "en unit.ml 0", "en unit.ml.short 0"},
        {1, 8.04, "8", "en unit.oz 8", "en unit.oz.short 8"},
        {1, 7.96, "8", "en unit.oz 8", "en unit.oz.short 8"},
        {1, 8.5, "8.5", "en unit.oz 8.5", "en unit.oz.short 8.5"},
        {1, 8.1, "8.1", "en unit.oz 8.1", "en unit.oz.short 8.1"},  // within a tenth of 8, but shown as 8.1
        {1, 8.16, "8.2", "en unit.oz 8.2", "en unit.oz.short 8.2"},
        {2, 2.96, "3", "en unit.cup 3", "en unit.cup.short 3"},
        {2, 2.84, "2.8", "en unit.cup 2.8", "en unit.cup.short 2.8"},
        {2, 1.07, "1.1", "en unit.cup 1.1", "en unit.cup.short 1.1"},
        {2, 1.04, "1", "en unit.cup 1", "en unit.cup.short 1"},
        {2, 0.5, "0.5", "en unit.cup 0.5", "en unit.cup.short 0.5"},
        {2, 1234.56, "1234.6", "en unit.cup 1234.6", "en unit.cup.short 1234.6"},
        {3, 5, "5", "", ""},
        {-1, 5, "5", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MeasurementManager::amountText(c.amount), c.number) << c.amount;
        EXPECT_EQ(MeasurementManager::waterText(c.unit, c.amount), c.text) << c.unit << " " << c.amount;
        EXPECT_EQ(MeasurementManager::shortWaterText(c.unit, c.amount), c.shortText) << c.unit << " " << c.amount;
    }
}

// The number and the unit word's own argument both take the language's decimal sign.
TEST_F(WaterTexts, GermanDecimalComma) {
    NSLocale::setPreferredLanguages(std::vector<std::string>{"de-DE"});
    EXPECT_EQ(MeasurementManager::amountText(1500.7), "1500,7");
    EXPECT_EQ(MeasurementManager::waterText(2, 2.84), "de unit.cup 2,8");
    EXPECT_EQ(MeasurementManager::shortWaterText(1, 12.5), "de unit.oz.short 12,5");
    EXPECT_EQ(MeasurementManager::waterText(0, 1500.7), "de unit.ml 1500,7");
    EXPECT_EQ(MeasurementManager::waterText(0, 1500.04), "de unit.ml 1500");
}
