// The unit word after a water amount agrees with the number as it is shown, in every unit and app
// language: amounts near a whole number show one fraction digit (1.07 shows as 1.1) or none (1.04
// shows as 1), and the word is the one the language gives that very number. The expected word is
// read from the shipped tables and chosen by ICU's plural rules for the number text as shown.
#include "widgets/WidgetTextBuilders.h"

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StringsDict.h"
#include "tests/widgetdata/InAppLanguage.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

using in_app_language::InAppLanguage;

namespace {

FourCirclesWidgetData withWater(WaterUnit unit, double drunk, double left) {
    FourCirclesWidgetData s;
    s.settings.waterUnit = unit;
    s.waterData = WaterData{left, drunk + left};
    return s;
}

// The plural forms of each unit-word key of a language's "Measurement" table.
std::map<std::string, std::map<std::string, std::string>> measurementForms(const std::string& language) {
    std::map<std::string, std::map<std::string, std::string>> out;
    auto read = foundation::PropertyListSerialization::readFile(std::string(JUSK_SOURCE_DIR) + "/resources/" +
                                                                language + ".lproj/Measurement.stringsdict");
    if (!read || !read.value->isDictionary()) return out;
    for (const auto& [key, entry] : read.value->asDictionary()) {
        auto format = foundation::PluralFormat::fromStringsDictEntry(entry, language);
        if (format && format->variables().count("unit")) out[key] = format->variables().at("unit").forms;
    }
    return out;
}

// The plural category of a number written as the text shows it (its visible fraction digits count).
std::string categoryOfShownNumber(const std::string& language, const std::string& number) {
    std::string id = language;
    for (char& c : id) {
        if (c == '-') c = '_';
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(id.c_str());
    std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(locale, status));
    icu::number::FormattedNumber formatted =
        icu::number::NumberFormatter::withLocale(locale).formatDecimal(number.c_str(), status);
    icu::UnicodeString keyword = rules->select(formatted, status);
    EXPECT_TRUE(U_SUCCESS(status)) << number;
    std::string out;
    keyword.toUTF8String(out);
    return out;
}

const struct {
    WaterUnit unit;
    const char* name;
} kUnits[] = {{WaterUnit::ml, "ml"}, {WaterUnit::flOz, "oz"}, {WaterUnit::cup, "cup"}};

class WaterUnitWords : public InAppLanguage {};
class WaterAmountTexts : public InAppLanguage {};

}  // namespace

TEST_P(WaterUnitWords, FollowTheNumberAsShown) {
    const std::string language = GetParam();
    const auto forms = measurementForms(language);
    ASSERT_FALSE(forms.empty()) << language;
    const std::string decimalSign = foundation::NSLocale::localeWithLocaleIdentifier(language).decimalSeparator();
    ASSERT_FALSE(decimalSign.empty()) << language;
    for (double base : {1.0, 5.0, 22.0}) {
        for (int hundredths = -5; hundredths < 15; ++hundredths) {
            const double amount = base + hundredths / 100.0;
            for (const auto& unit : kUnits) {
                const auto s = withWater(unit.unit, amount, amount);
                for (bool small : {true, false}) {
                    for (const std::string& text : {waterLeftValueText(s, small), waterConsumedValueText(s, small)}) {
                        const size_t blank = text.find(' ');
                        ASSERT_NE(blank, std::string::npos) << text;
                        const std::string word = text.substr(blank + 1);
                        // The number: the amount with one fraction digit at most, written with the
                        // language's decimal sign; read back here with a point.
                        std::string number = text.substr(0, blank);
                        const size_t point = number.find(decimalSign);
                        if (point != std::string::npos) number.replace(point, decimalSign.size(), ".");
                        EXPECT_TRUE(point == std::string::npos || point + 2 == number.size()) << text;
                        EXPECT_NEAR(std::stod(number), amount, 0.05 + 1e-9) << text;

                        const std::string key = std::string("unit.") + unit.name + (small ? ".short" : "") +
                                                (point == std::string::npos ? " %d" : " %g");
                        ASSERT_TRUE(forms.count(key)) << language << " " << key;
                        const auto& keyForms = forms.at(key);
                        auto form = keyForms.find(categoryOfShownNumber(language, number));
                        if (form == keyForms.end()) form = keyForms.find("other");
                        ASSERT_NE(form, keyForms.end()) << key;
                        EXPECT_EQ(word, form->second) << language << ": " << text << " (amount " << amount << ")";
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AppLanguages, WaterUnitWords, ::testing::ValuesIn(in_app_language::appLanguageCodes()),
                         in_app_language::testName);

// The texts a reader sees, where the word used to follow the rounded whole number instead.
TEST_P(WaterAmountTexts, AsAReaderSeesThem) {
    struct Case {
        const char* language;
        WaterUnit unit;
        double amount;
        const char* text;
    };
    const Case cases[] = {
        {"en", WaterUnit::cup, 1.07, "1.1 cups"},       {"en", WaterUnit::cup, 1.04, "1 cup"},
        {"en", WaterUnit::cup, 0.96, "1 cup"},          {"en", WaterUnit::flOz, 0.96, "1 ounce"},
        {"en", WaterUnit::ml, 1.1, "1.1 milliliters"},  {"en", WaterUnit::cup, 5.1, "5.1 cups"},
        {"pl", WaterUnit::cup, 1.07, "1,1 szklanki"},   {"pl", WaterUnit::cup, 1.04, "1 szklanka"},
        {"pl", WaterUnit::cup, 5.04, "5 szklanek"},     {"pl", WaterUnit::cup, 4.93, "4,9 szklanki"},
        {"pl", WaterUnit::cup, 21.96, "22 szklanki"},   {"pl", WaterUnit::ml, 250.9, "250,9 mililitra"},
        {"ru", WaterUnit::cup, 5.1, "5,1 стакана"},     {"ru", WaterUnit::cup, 5.04, "5 стаканов"},
        {"ru", WaterUnit::cup, 1.07, "1,1 стакана"},    {"ru", WaterUnit::cup, 21.03, "21 стакан"},
        {"ru", WaterUnit::flOz, 21.1, "21,1 унции"},
    };
    int checked = 0;
    for (const Case& c : cases) {
        if (GetParam() != c.language) continue;
        ++checked;
        EXPECT_EQ(waterConsumedValueText(withWater(c.unit, c.amount, 0), false), c.text) << c.amount;
    }
    EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, WaterAmountTexts, ::testing::Values("en", "pl", "ru"),
                         in_app_language::testName);
