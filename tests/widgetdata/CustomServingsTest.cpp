// The serving-unit catalogue: which units it holds, in which order, under which names, and that
// a missing or damaged catalogue leaves it empty.

#include "widgetdata/CustomServings.h"
#include "widgetdata/LocalizationManager.h"

#include "platform/foundation/NSLocale.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;
using foundation::NSBundle;
using foundation::NSLocale;

namespace {

// Each test writes its catalogue into a directory of its own, named by process id and test name,
// which is opened as the bundle. TearDown removes the directory.
class CustomServingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Unit names come from the shared language manager, which reads the device language once.
        NSLocale::setPreferredLanguages(std::vector<std::string>{"en"});
        // Asserted here so that a manager already fixed on another language stops the test, rather
        // than failing every name check below.
        ASSERT_EQ(LocalizationManager::shared().currentLanguageCode(), "en");
        dir_ = fs::temp_directory_path() / ("custom-servings-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // A bundle whose catalogue file holds `text` (no file when `text` is null).
    CustomServings catalogueOf(const char* text) {
        // The temporary ofstream is destroyed at the end of this statement, so the file is closed
        // before the bundle reads it.
        if (text) std::ofstream(dir_ / "CustomServings.plist") << text;
        return CustomServings(NSBundle(dir_));
    }
    // Wraps a body in the XML header and plist root, so each test writes only its top-level
    // element.
    static std::string plist(const std::string& body) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
    }
    testsupport::ScopedEnvironment environment_;
    fs::path dir_;
};

// Display names in list order. "(none)" marks a serving without a description, which no
// expectation contains.
std::vector<std::string> names(const std::vector<JuskServingPresentable::Ptr>& servings) {
    std::vector<std::string> out;
    for (const auto& s : servings) out.push_back(s->servingDescription().value_or("(none)"));
    return out;
}

// Entries whose weight is 0, given as an integer or as a real, are pieces. slice, cup and
// unit.zeta carry grams and are weighed units.
TEST_F(CustomServingsTest, UnitsAreSplitByWeightAndNamedInTheAppLanguage) {
    std::string text = plist(
        "<dict><key>serving.slice</key><integer>30</integer><key>serving.piece</key><integer>0</integer>"
        "<key>serving.cup</key><integer>240</integer><key>serving.can</key><real>0</real>"
        "<key>unit.zeta</key><real>12.5</real></dict>");
    CustomServings c = catalogueOf(text.c_str());

    // Pieces keep the catalogue's (key) order; weighed units are sorted by name. A key without
    // a text is named by the key itself.
    EXPECT_EQ(names(c.pieceServings()), (std::vector<std::string>{"can", "piece"}));
    EXPECT_EQ(names(c.servings()), (std::vector<std::string>{"cup", "slice", "unit.zeta"}));
    EXPECT_EQ(c.servingNames(),
              (std::set<std::string>{"serving.can", "serving.cup", "serving.piece", "serving.slice", "unit.zeta"}));
    EXPECT_EQ(c.localizedNamePairs(), (std::map<std::string, std::string>{{"can", "serving.can"},
                                                                          {"cup", "serving.cup"},
                                                                          {"piece", "serving.piece"},
                                                                          {"slice", "serving.slice"},
                                                                          {"unit.zeta", "unit.zeta"}}));

    // Identifiers count the entries in catalogue order.
    struct Expected { const char* name; int64_t identifier; double grams; };
    // Keys sort as serving.can, serving.cup, serving.piece, serving.slice, unit.zeta, which gives
    // identifiers 0 to 4. The rows list the pieces can and piece first, then the weighed units by
    // name, so the identifiers read 0, 2, 1, 3, 4.
    const Expected expected[] = {{"can", 0, 0}, {"piece", 2, 0}, {"cup", 1, 240}, {"slice", 3, 30}, {"unit.zeta", 4, 12.5}};
    std::vector<JuskServingPresentable::Ptr> all = c.pieceServings();
    all.insert(all.end(), c.servings().begin(), c.servings().end());
    std::set<std::string> uuids;
    for (size_t i = 0; i < all.size(); ++i) {
        const auto& s = *all[i];
        EXPECT_EQ(s.measurementDescription(), expected[i].name);
        EXPECT_EQ(s.identifier().integerValue(), expected[i].identifier) << expected[i].name;
        EXPECT_DOUBLE_EQ(s.metricServingAmount().doubleValue(), expected[i].grams) << expected[i].name;
        EXPECT_EQ(s.metricServingUnit(), "g");
        ASSERT_TRUE(s.uuid().has_value());
        // 36 characters is the length of the hyphenated text form of a UUID.
        EXPECT_EQ(s.uuid()->size(), 36u);
        uuids.insert(*s.uuid());
    }
    EXPECT_EQ(uuids.size(), all.size()) << "every unit gets its own identifier";
}

// Both keys translate to g. Since serving_g sorts after g, it takes the name in
// localizedNamePairs, while servingNames and servings still keep both units.
TEST_F(CustomServingsTest, ALaterKeyWithTheSameNameTakesTheName) {
    // "g" and "serving_g" are both "g" in English.
    std::string text = plist("<dict><key>g</key><integer>1</integer><key>serving_g</key><integer>1</integer></dict>");
    CustomServings c = catalogueOf(text.c_str());
    EXPECT_EQ(c.servingNames(), (std::set<std::string>{"g", "serving_g"}));
    EXPECT_EQ(c.localizedNamePairs(), (std::map<std::string, std::string>{{"g", "serving_g"}}));
    EXPECT_EQ(c.servings().size(), 2u);
}

TEST_F(CustomServingsTest, AMissingOrDamagedCatalogueIsEmpty) {
    // Each text fails as a catalogue in its own way: the root is an array, one value is a string
    // or a dictionary instead of a number, the text is cut off at 60 characters, is empty, or is
    // not a plist. A single bad entry empties the whole catalogue, not just that entry.
    const std::string cases[] = {
        plist("<array><integer>1</integer></array>"),
        plist("<dict><key>serving.slice</key><integer>30</integer><key>serving.cup</key><string>240</string></dict>"),
        plist("<dict><key>serving.slice</key><integer>30</integer><key>serving.cup</key><dict/></dict>"),
        plist("<dict><key>serving.slice</key><integer>30</integer>").substr(0, 60),
        "",
        "\xff\xfe not a list",
    };
    for (const auto& text : cases) {
        CustomServings c = catalogueOf(text.c_str());
        EXPECT_TRUE(c.servings().empty()) << text;
        EXPECT_TRUE(c.pieceServings().empty()) << text;
        EXPECT_TRUE(c.servingNames().empty()) << text;
        EXPECT_TRUE(c.localizedNamePairs().empty()) << text;
    }
    // No file at all gives the same empty catalogue.
    CustomServings none = catalogueOf(nullptr);
    EXPECT_TRUE(none.servingNames().empty());
    EXPECT_TRUE(none.localizedNamePairs().empty());
}

// shared() returns the same object on every call, which is checked by address. Its units come from
// the app's own bundle, so only general properties are tested.
TEST_F(CustomServingsTest, TheSharedCatalogueIsTheBundlesAndBuiltOnce) {
    const CustomServings& shared = CustomServings::shared();
    EXPECT_EQ(&shared, &CustomServings::shared());
    ASSERT_FALSE(shared.servingNames().empty());
    EXPECT_FALSE(shared.pieceServings().empty());
    // Every unit has an English name of its own, so each can be found by its name.
    EXPECT_EQ(shared.localizedNamePairs().size(), shared.servingNames().size());
    for (const auto& [name, key] : shared.localizedNamePairs()) {
        EXPECT_NE(name, key) << "no English text for " << key;
        EXPECT_EQ(shared.servingNames().count(key), 1u);
    }
    EXPECT_EQ(shared.localizedNamePairs().count("slice"), 1u);
    EXPECT_EQ(shared.localizedNamePairs().count("piece"), 1u);
}

}  // namespace
