// The info line of a food row: serving texts with their plural forms and catalogue names, the
// metric weight, and the carbohydrate and energy lines of foods and recipes.

#include "widgetdata/WidgetFormattingHelper.h"

#include "store/JuskAppMeal.h"
#include "store/JuskFoodPresentable.h"
#include "store/JuskMeal.h"
#include "store/JuskRecipe.h"
#include "store/JuskServingPresentable.h"
#include "tests/store/EntityTestSupport.h"
#include "widgetdata/LocalizationManager.h"

#include "platform/foundation/NSLocale.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

using foundation::NSLocale;
using foundation::NSNumber;

namespace {

class WidgetFormattingHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The texts come from the shared language manager, which reads the device language once.
        NSLocale::setPreferredLanguages(std::vector<std::string>{"en"});
        ASSERT_EQ(LocalizationManager::shared().currentLanguageCode(), "en");
    }
    testsupport::ScopedEnvironment environment_;
};

struct Serving {
    std::optional<std::string> measurement, description;
    std::optional<std::string> single, few, other;
    NSNumber metricAmount;
    std::optional<std::string> metricUnit;
    std::string json;  // nutrients for one unit
};

JuskAppMeal::Ptr portion(double quantity, const Serving& s, std::optional<std::string> region = std::nullopt) {
    auto serving = s.json.empty() ? std::make_shared<JuskServingPresentable>()
                                  : JuskServingPresentable::initWithJSONString(s.json);
    serving->setMeasurementDescription(s.measurement);
    serving->setServingDescription(s.description);
    serving->setMeasurementDescriptionSingle(s.single);
    serving->setMeasurementDescriptionFew(s.few);
    serving->setMeasurementDescriptionOther(s.other);
    serving->setMetricServingAmount(s.metricAmount);
    serving->setMetricServingUnit(s.metricUnit);
    auto food = std::make_shared<JuskFoodPresentable>();
    food->setRegion(std::move(region));
    return JuskAppMeal::initWithServingQuantity(NSNumber::withDouble(quantity), food, serving, std::nullopt, NSNumber(),
                                                std::nullopt);
}

TEST_F(WidgetFormattingHelperTest, ServingTextsOfUnitsWithoutPluralForms) {
    struct Case {
        double quantity;
        std::optional<std::string> measurement, description;
        const char* text;
    };
    const Case cases[] = {
        {2, "g", {}, "2g"},                   // gram-like units follow the number directly
        {2, "serving_g", {}, "2serving_g"},
        {150, "g", "100 g", "150g"},
        {1, "cup", {}, "1 cup"},
        {0.5, "cup", {}, "½ cup"},
        {2, "bar", {}, "2 × bar"},            // unknown plural: counted with a multiplication sign
        {3, "slice", {}, "3 slices"},         // a catalogue name takes its plural
        {1.5, "slice", {}, "1 ½ slices"},
        {2, "serving.slice", {}, "2 serving.slice"},  // a catalogue key is known but has no name to replace
        {2.5, {}, "pack", "2 ½ × pack"},      // the serving description stands in for the unit
        {4, {}, {}, "4"},
        {0.2, "cup", {}, "0.2 cup"},
    };
    for (const auto& c : cases) {
        Serving s;
        s.measurement = c.measurement;
        s.description = c.description;
        EXPECT_EQ(WidgetFormattingHelper::foodServingText(*portion(c.quantity, s)), c.text) << c.quantity;
    }
}

TEST_F(WidgetFormattingHelperTest, ServingTextsWithTheFoodsOwnPluralForms) {
    Serving s;
    s.measurement = "ломтик(а)";
    s.single = "ломтик";
    s.few = "ломтика";
    s.other = "ломтиков";
    struct Case {
        std::optional<std::string> region;
        double quantity;
        const char* text;
    };
    const Case cases[] = {
        {"RU", 3, "3 ломтика"},   {"RU", 5, "5 ломтиков"},  {"RU", 21, "21 ломтик"},
        {"RU", 2.5, "2 ½ ломтика"}, {"RU", 11, "11 ломтиков"}, {"PL", 2, "2 ломтика"},
        // Any other region counts by the simple rule: one up to 1, many above.
        {std::nullopt, 1, "1 ломтик"}, {std::nullopt, 2.5, "2 ½ ломтиков"}, {"ru", 3, "3 ломтиков"},
        {"DE", 0.5, "½ ломтик"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WidgetFormattingHelper::foodServingText(*portion(c.quantity, s, c.region)), c.text)
            << c.region.value_or("-") << " " << c.quantity;

    // Two forms of three are not enough: the plain unit is used, as any unit outside the catalogue.
    Serving partial = s;
    partial.few = "";
    EXPECT_EQ(WidgetFormattingHelper::foodServingText(*portion(3, partial, "RU")), "3 × ломтик(а)");
    partial.few = std::nullopt;
    EXPECT_EQ(WidgetFormattingHelper::foodServingText(*portion(1, partial, "RU")), "1 ломтик(а)");
}

// Polish keeps the singular for 1 alone: 21, 31 and 101 take the form of 5, unlike Russian.
TEST_F(WidgetFormattingHelperTest, ServingTextsWithAPolishFoodsOwnPluralForms) {
    Serving s;
    s.measurement = "plaster(y)";
    s.single = "plaster";
    s.few = "plastry";
    s.other = "plastrów";
    struct Case {
        double quantity;
        const char* text;
    };
    const Case cases[] = {
        {1, "1 plaster"},    {2, "2 plastry"},    {4, "4 plastry"},    {5, "5 plastrów"},    {12, "12 plastrów"},
        {14, "14 plastrów"}, {21, "21 plastrów"}, {22, "22 plastry"},  {31, "31 plastrów"},  {101, "101 plastrów"},
        {111, "111 plastrów"}, {124, "124 plastry"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WidgetFormattingHelper::foodServingText(*portion(c.quantity, s, "PL")), c.text) << c.quantity;
}

TEST_F(WidgetFormattingHelperTest, MetricAmountText) {
    struct Case {
        double quantity;
        NSNumber amount;
        std::optional<std::string> unit, measurement;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {2, NSNumber::withDouble(30), "g", "slice", "60g"},
        {1.5, NSNumber::withDouble(250), "ml", "glass", "375ml"},
        {0.5, NSNumber::withDouble(45), "g", "bar", "22.5g"},
        {2, NSNumber::withDouble(30), "g", "g", std::nullopt},        // the unit already is the weight
        {2, NSNumber::withDouble(0), "g", "slice", std::nullopt},
        {2, NSNumber(), "g", "slice", std::nullopt},
        {2, NSNumber::withDouble(30), std::nullopt, "slice", std::nullopt},
        {2, NSNumber::withDouble(30), "g", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        Serving s;
        s.metricAmount = c.amount;
        s.metricUnit = c.unit;
        s.measurement = c.measurement;
        EXPECT_EQ(WidgetFormattingHelper::foodMetricAmountText(*portion(c.quantity, s)), c.text)
            << c.quantity << " " << c.measurement.value_or("-");
    }
}

TEST_F(WidgetFormattingHelperTest, FoodInfoLines) {
    Serving s;
    s.measurement = "slice";
    s.metricAmount = NSNumber::withDouble(30);
    s.metricUnit = "g";
    s.json = R"({"number_of_units": 1, "calories": 50, "carbohydrate": 10, "fiber": 3})";
    auto p = portion(2, s);
    std::string serving = WidgetFormattingHelper::foodServingText(*p);
    auto metric = WidgetFormattingHelper::foodMetricAmountText(*p);
    ASSERT_EQ(serving, "2 slices");
    ASSERT_EQ(metric, "60g");

    EXPECT_EQ(WidgetFormattingHelper::foodCarbsInfoLine(*p, false, serving, metric), "20g carbs • 2 slices • 60g");
    EXPECT_EQ(WidgetFormattingHelper::foodCarbsInfoLine(*p, true, serving, metric), "14g net carbs • 2 slices • 60g");
    EXPECT_EQ(WidgetFormattingHelper::foodCarbsInfoLine(*p, true, serving, std::nullopt), "14g net carbs • 2 slices");

    struct Case {
        int64_t unit;
        const char* text;
    };
    const Case energy[] = {
        {0, "100 kcal • 2 slices • 60g"},
        {1, "100 Cal • 2 slices • 60g"},
        {2, "418 kJ • 2 slices • 60g"},  // 418.4: no fraction digits above 30
        {3, "100  • 2 slices • 60g"},    // an unknown unit: no label and no conversion
    };
    for (const auto& c : energy)
        EXPECT_EQ(WidgetFormattingHelper::foodEnergyInfoLine(*p, c.unit, serving, metric), c.text) << c.unit;

    // Small amounts keep one fraction digit.
    auto small = portion(0.25, s);
    EXPECT_EQ(WidgetFormattingHelper::foodCarbsInfoLine(*small, false, "¼ slice", std::nullopt), "2.5g carbs • ¼ slice");
}

TEST_F(WidgetFormattingHelperTest, RecipeTexts) {
    storetest::EntityFactory f;
    auto meal = [&](const char* json) {
        return f.make<JuskMeal>("JuskMeal", {{"servingQuantity", 1.0}, {"chosenServingJSON", std::string(json)}});
    };
    auto recipe = f.make<JuskRecipe>("JuskRecipe", {{"eatenServingQuantity", 2.0}, {"portionCount", 4.0},
                                                    {"servingName", std::string("bowl")}});
    recipe->addObject("ingredients", meal(R"({"number_of_units": 1, "calories": 600, "carbohydrate": 40, "fiber": 8})"));
    recipe->addObject("ingredients", meal(R"({"number_of_units": 1, "calories": 200, "carbohydrate": 8})"));

    std::string serving = WidgetFormattingHelper::recipeServingText(*recipe);
    EXPECT_EQ(serving, "2 bowls");
    // Two of four portions: half of the sums.
    EXPECT_EQ(WidgetFormattingHelper::recipeCarbsInfoLine(*recipe, false, serving), "24g carbs • 2 bowls");
    EXPECT_EQ(WidgetFormattingHelper::recipeCarbsInfoLine(*recipe, true, serving), "20g net carbs • 2 bowls");
    EXPECT_EQ(WidgetFormattingHelper::recipeEnergyInfoLine(*recipe, 0, serving), "400 kcal • 2 bowls");
    EXPECT_EQ(WidgetFormattingHelper::recipeEnergyInfoLine(*recipe, 2, serving), "1674 kJ • 2 bowls");

    // Without quantity and portion count a recipe counts as one whole portion.
    auto plain = f.make<JuskRecipe>("JuskRecipe", {{"servingName", std::string("portion")}});
    plain->addObject("ingredients", meal(R"({"number_of_units": 1, "calories": 90, "carbohydrate": 3})"));
    EXPECT_EQ(WidgetFormattingHelper::recipeServingText(*plain), "1 portion");
    EXPECT_EQ(WidgetFormattingHelper::recipeEnergyInfoLine(*plain, 1, "1 portion"), "90 Cal • 1 portion");

    // A count of 0 portions is one whole portion, not an endless one.
    auto zero = f.make<JuskRecipe>("JuskRecipe", {{"portionCount", 0.0}, {"servingName", std::string("portion")}});
    zero->addObject("ingredients", meal(R"({"number_of_units": 1, "calories": 90, "carbohydrate": 3})"));
    EXPECT_EQ(WidgetFormattingHelper::recipeEnergyInfoLine(*zero, 1, "1 portion"), "90 Cal • 1 portion");
    EXPECT_EQ(WidgetFormattingHelper::recipeCarbsInfoLine(*zero, false, "1 portion"), "3g carbs • 1 portion");

    auto counted = f.make<JuskRecipe>("JuskRecipe", {{"eatenServingQuantity", 3.0}, {"servingName", std::string("portion")}});
    EXPECT_EQ(WidgetFormattingHelper::recipeServingText(*counted), "3 × portion");
    auto unnamed = f.make<JuskRecipe>("JuskRecipe", {{"eatenServingQuantity", 1.5}});
    EXPECT_EQ(WidgetFormattingHelper::recipeServingText(*unnamed), "1 ½");
}

}  // namespace

namespace {

struct CatalogueServingCase {
    double quantity;
    const char* unit;  // the catalogue unit's name for one, as a food's serving names it
    const char* text;
};

struct CatalogueServingLanguage {
    const char* language;
    std::vector<CatalogueServingCase> cases;
};

void PrintTo(const CatalogueServingLanguage& l, std::ostream* os) { *os << l.language; }

// The catalogue's names and the texts come from the shared instances, which read the device
// language once: each language runs in a process of its own.
class CatalogueServingTexts : public ::testing::TestWithParam<CatalogueServingLanguage> {
protected:
    void SetUp() override {
        NSLocale::setPreferredLanguages(std::vector<std::string>{GetParam().language});
        ASSERT_EQ(LocalizationManager::shared().currentLanguageCode(), GetParam().language);
    }
    testsupport::ScopedEnvironment environment_;
};

// A fraction takes the form the language gives fractions ("other" in Polish and Russian), which
// differs from the form of the whole number next to it.
const CatalogueServingLanguage kCatalogueServingLanguages[] = {
    {"pl",
     {{1.5, "plasterek", "1 ½ plasterka"}, {2.5, "ząbek", "2 ½ ząbka"}, {22.5, "plasterek", "22 ½ plasterka"},
      {2, "plasterek", "2 plasterki"}, {5, "plasterek", "5 plasterków"}, {22, "plasterek", "22 plasterki"},
      // A part of one unit takes the form of fractions too; one whole unit keeps the singular.
      {0.5, "plasterek", "½ plasterka"}, {0.5, "sztuka", "½ sztuki"}, {0.25, "łyżka", "¼ łyżki"},
      {0.2, "szklanka", "0,2 szklanki"}, {1, "plasterek", "1 plasterek"}, {1, "sztuka", "1 sztuka"}}},
    {"ru",
     {{2.5, "столовая ложка", "2 ½ столовой ложки"}, {1.5, "ломтик", "1 ½ ломтика"}, {5.5, "ломтик", "5 ½ ломтика"},
      {3, "столовая ложка", "3 столовые ложки"}, {5, "ломтик", "5 ломтиков"}, {21, "ломтик", "21 ломтик"},
      {0.5, "ломтик", "½ ломтика"}, {0.5, "штука", "½ штуки"}, {0.75, "столовая ложка", "¾ столовой ложки"},
      {1, "ломтик", "1 ломтик"}, {1, "штука", "1 штука"}}},
    // Other languages keep the singular for a part of one unit ("½ slice", "½ Scheibe").
    {"en", {{0.5, "slice", "½ slice"}, {0.25, "cup", "¼ cup"}, {1, "slice", "1 slice"}, {2, "slice", "2 slices"}}},
    {"de", {{0.5, "Scheibe", "½ Scheibe"}, {2, "Scheibe", "2 Scheiben"}}},
};

}  // namespace

TEST_P(CatalogueServingTexts, FractionsTakeTheLanguagesFormForFractions) {
    for (const auto& c : GetParam().cases) {
        Serving s;
        s.measurement = c.unit;
        EXPECT_EQ(WidgetFormattingHelper::foodServingText(*portion(c.quantity, s, "PL")), c.text) << c.quantity;
    }
    // A food's own three forms have no form for fractions: the few form stands in, as before.
    Serving own;
    own.measurement = "plasterek";
    own.single = "plasterek";
    own.few = "plasterki";
    own.other = "plasterków";
    EXPECT_EQ(WidgetFormattingHelper::foodServingText(*portion(2.5, own, "PL")), "2 ½ plasterki");
}

INSTANTIATE_TEST_SUITE_P(Languages, CatalogueServingTexts, ::testing::ValuesIn(kCatalogueServingLanguages),
                         [](const ::testing::TestParamInfo<CatalogueServingLanguage>& info) {
                             return std::string(info.param.language);
                         });
