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

TEST_F(WaterTexts, KeysAndArgumentsInEnglish) {
    NSLocale::setPreferredLanguages(std::vector<std::string>{"en"});
    struct Case { long unit; double amount; const char* text; const char* shortText; };
    const Case cases[] = {
        {0, 99.99, "en unit.ml 99", "en unit.ml.short 99"},
        {0, 250.9, "en unit.ml 250", "en unit.ml.short 250"},
        {0, 0, "en unit.ml 0", "en unit.ml.short 0"},
        {1, 8.05, "en unit.oz 8", "en unit.oz.short 8"},
        {1, 7.95, "en unit.oz 8", "en unit.oz.short 8"},
        {1, 8.5, "en unit.oz 8.5", "en unit.oz.short 8.5"},
        {1, 8.1, "en unit.oz 8", "en unit.oz.short 8"},  // 8.1 - 8 is just below 0.1 in doubles
        {1, 8.15, "en unit.oz 8.15", "en unit.oz.short 8.15"},
        {2, 2.95, "en unit.cup 3", "en unit.cup.short 3"},
        {2, 2.85, "en unit.cup 2.85", "en unit.cup.short 2.85"},
        {2, 0.5, "en unit.cup 0.5", "en unit.cup.short 0.5"},
        {3, 5, "", ""},
        {-1, 5, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MeasurementManager::waterText(c.unit, c.amount), c.text) << c.unit << " " << c.amount;
        EXPECT_EQ(MeasurementManager::shortWaterText(c.unit, c.amount), c.shortText) << c.unit << " " << c.amount;
    }
}

TEST_F(WaterTexts, GermanDecimalComma) {
    NSLocale::setPreferredLanguages(std::vector<std::string>{"de-DE"});
    EXPECT_EQ(MeasurementManager::waterText(2, 2.85), "de unit.cup 2,85");
    EXPECT_EQ(MeasurementManager::shortWaterText(1, 12.5), "de unit.oz.short 12,5");
    EXPECT_EQ(MeasurementManager::waterText(0, 1500.7), "de unit.ml 1500");
}
