// Texts as a native reader of each language reads them: what is left and what went over the goal
// say so, the word after the cups drunk agrees with the number shown, decimals and percentages are
// written in the language's own form, and the day of a fast inside a line is written as a word
// inside a sentence. Each table lists the languages and states with the text a reader sees.
#include "widgets/NutrientCircle.h"
#include "widgets/WaterView.h"
#include "widgets/WidgetTextBuilders.h"

#include "widgetdata/CustomServings.h"
#include "widgetdata/FractionFormatter.h"
#include "widgetdata/LocalizationManager.h"
#include "tests/widgetdata/InAppLanguage.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

using in_app_language::InAppLanguage;
using in_app_language::kNow;

namespace {

class RestWords : public InAppLanguage {};
class CupsDrunk : public InAppLanguage {};
class NumberForms : public InAppLanguage {};
class DayInALine : public InAppLanguage {};
class MeasureWords : public InAppLanguage {};

FourCirclesWidgetData withNutrient(NutrientType type, double eaten, double left) {
    FourCirclesWidgetData s;
    for (NutrientData* n : {&s.caloriesData, &s.carbsData, &s.proteinData, &s.fatData}) {
        n->type = type;
        n->eatenValue = eaten;
        n->leftValue = left;
        n->value = eaten / (eaten + left);
        n->percentValue = 23;
    }
    return s;
}

FourCirclesWidgetData withWater(WaterUnit unit, double drunk, double left) {
    FourCirclesWidgetData s;
    s.settings.waterUnit = unit;
    s.waterData = WaterData{left, drunk + left};
    return s;
}

// The value and the word under it in the big ring of one nutrient.
std::string ringRest(const FourCirclesWidgetData& s, NutrientType type) {
    auto ring = nutrientCircle(s, type, NutrientRingSize::big);
    const auto& big = std::get<CircleSize::Big>(ring.size.value());
    return big.leftValue + " " + big.leftText;
}

// The rest as the medium water widget writes it: the amount with its full unit word and the
// widget's own word.
std::string waterWidgetRest(const FourCirclesWidgetData& s) {
    WaterView view(s);
    return waterLeftValueText(s, false) + " " + (view.isOverGoal ? view.overDescriptionText : view.leftDescriptionText);
}

// The rest as the four-circles water line writes it.
std::string waterLineRest(const FourCirclesWidgetData& s) {
    return waterLeftValueText(s, false) + " " + waterDescribeText(s);
}

enum class Place { ringLeft, ringOver, waterWidget, waterLine };

struct RestCase {
    const char* language;
    Place place;
    NutrientType type;  // for the rings
    WaterUnit unit;     // for water
    double amount;      // left (over when negative)
    const char* text;
};

std::string restText(const RestCase& c) {
    switch (c.place) {
    case Place::ringLeft: return ringRest(withNutrient(c.type, 500, c.amount), c.type);
    case Place::ringOver: return ringRest(withNutrient(c.type, 500 - c.amount, c.amount), c.type);
    case Place::waterWidget: return waterWidgetRest(withWater(c.unit, 2, c.amount));
    case Place::waterLine: return waterLineRest(withWater(c.unit, 2, c.amount));
    }
    return {};
}

}  // namespace

// "Left" says that it is left and "over" that the goal is passed; in Polish the phrase fits any
// number, as "zostało" agreed with none of "1 szklanka", "3 szklanki" and "1 mililitr".
TEST_P(RestWords, LeftAndOverSayWhatTheyMean) {
    const auto kcal = NutrientType::calories, carbs = NutrientType::carbs;
    const auto ml = WaterUnit::ml, cup = WaterUnit::cup;
    const RestCase cases[] = {
        {"es", Place::ringLeft, kcal, ml, 961, "961 kcal por consumir"},
        {"es", Place::ringOver, kcal, ml, -773, "773 kcal de exceso"},
        {"es", Place::ringLeft, carbs, ml, 1, "1 g por consumir"},
        {"es", Place::waterWidget, kcal, cup, 1, "1 vaso por beber"},
        {"es", Place::waterWidget, kcal, cup, -3, "3 vasos de exceso"},
        {"es", Place::waterLine, kcal, cup, 3, "3 vasos por consumir"},
        {"es-MX", Place::ringLeft, kcal, ml, 961, "961 kcal por consumir"},
        {"es-MX", Place::ringOver, carbs, ml, -81, "81 g de exceso"},
        {"es-MX", Place::waterWidget, kcal, ml, 250, "250 mililitros por beber"},
        {"de", Place::ringOver, carbs, ml, -81, "81 g über dem Ziel"},
        {"de", Place::ringLeft, carbs, ml, 81, "81 g übrig"},
        {"de", Place::waterWidget, kcal, cup, -2, "2 Tassen über dem Ziel"},
        {"de", Place::waterLine, kcal, ml, -250, "250 Milliliter über dem Ziel"},
        {"pl", Place::ringOver, carbs, ml, -81, "81 g ponad cel"},
        {"pl", Place::ringLeft, kcal, ml, 961, "961 kcal do celu"},
        {"pl", Place::waterWidget, kcal, cup, 1, "1 szklanka do wypicia"},
        {"pl", Place::waterWidget, kcal, cup, 3, "3 szklanki do wypicia"},
        {"pl", Place::waterWidget, kcal, cup, 5, "5 szklanek do wypicia"},
        {"pl", Place::waterWidget, kcal, cup, -3, "3 szklanki ponad cel"},
        {"pl", Place::waterLine, kcal, cup, 1, "1 szklanka do celu"},
        {"pl", Place::waterLine, kcal, ml, 1, "1 mililitr do celu"},
        {"en", Place::ringOver, carbs, ml, -81, "81 g over"},
        {"en", Place::waterWidget, kcal, cup, 1, "1 cup left"},
    };
    int checked = 0;
    for (const RestCase& c : cases) {
        if (GetParam() != c.language) continue;
        ++checked;
        EXPECT_EQ(restText(c), c.text) << c.amount;
    }
    EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, RestWords, ::testing::Values("en", "es", "es-MX", "de", "pl"),
                         in_app_language::testName);

// The word over the amount drunk in cups agrees with the number of cups the widget shows beside
// it, not with that number rounded: 1.4 shows as "1,4 стакана", which takes "выпито".
TEST_P(CupsDrunk, TheWordAgreesWithTheNumberShown) {
    struct Case {
        const char* language;
        WaterUnit unit;
        double drunk;
        const char* amount;
        const char* title;
    };
    const Case cases[] = {
        {"ru", WaterUnit::cup, 1, "1 стакан", "выпит"},         {"ru", WaterUnit::cup, 1.04, "1 стакан", "выпит"},
        {"ru", WaterUnit::cup, 0.96, "1 стакан", "выпит"},      {"ru", WaterUnit::cup, 21, "21 стакан", "выпит"},
        {"ru", WaterUnit::cup, 1.4, "1,4 стакана", "выпито"},   {"ru", WaterUnit::cup, 0.6, "0,6 стакана", "выпито"},
        {"ru", WaterUnit::cup, 2, "2 стакана", "выпито"},       {"ru", WaterUnit::cup, 11, "11 стаканов", "выпито"},
        {"ru", WaterUnit::cup, 5, "5 стаканов", "выпито"},      {"ru", WaterUnit::ml, 1000.5, "1000,5 мл", "выпито"},
        {"ru", WaterUnit::ml, 250, "250 мл", "выпито"},         {"ru", WaterUnit::ml, 1.1, "1,1 мл", "выпито"},
        {"pl", WaterUnit::cup, 1, "1 szklanka", "do tej pory"}, {"pl", WaterUnit::cup, 1.4, "1,4 szklanki", "do tej pory"},
        {"en", WaterUnit::cup, 1, "1 cup", "consumed"},         {"en", WaterUnit::cup, 1.4, "1.4 cups", "consumed"},
    };
    int checked = 0;
    for (const Case& c : cases) {
        if (GetParam() != c.language) continue;
        ++checked;
        const auto s = withWater(c.unit, c.drunk, 3);
        EXPECT_EQ(waterConsumedValueText(s, false), c.amount) << c.drunk;
        EXPECT_EQ(waterConsumedTitle(s), c.title) << c.drunk;
        EXPECT_EQ(WaterView(s).consumedText, c.title) << c.drunk;
    }
    EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, CupsDrunk, ::testing::Values("en", "pl", "ru"), in_app_language::testName);

// Decimals carry the language's decimal sign and the word still agrees with the number as shown;
// the percent sign stands where the language puts it (before the number in Turkish).
TEST_P(NumberForms, DecimalsAndPercentagesInTheLanguagesOwnForm) {
    struct WaterCase {
        const char* language;
        WaterUnit unit;
        double drunk;
        const char* text;
    };
    const WaterCase water[] = {
        {"de", WaterUnit::cup, 1.1, "1,1 Tassen"},     {"de", WaterUnit::cup, 1.04, "1 Tasse"},
        {"pl", WaterUnit::cup, 4.9, "4,9 szklanki"},   {"pl", WaterUnit::cup, 4.96, "5 szklanek"},
        {"ru", WaterUnit::cup, 10.6, "10,6 стакана"},  {"ru", WaterUnit::flOz, 21.1, "21,1 унции"},
        {"fr", WaterUnit::cup, 1.5, "1,5 tasse"},      {"tr", WaterUnit::cup, 2.5, "2,5 bardak"},
        {"en", WaterUnit::cup, 1.1, "1.1 cups"},       {"es-MX", WaterUnit::cup, 1.1, "1.1 vasos"},
        {"zh-Hans", WaterUnit::cup, 1.1, "1.1 杯"},
    };
    struct PercentCase {
        const char* language;
        int64_t percent;
        const char* text;  // a nutrient's share of energy as the big ring writes it
    };
    const PercentCase percents[] = {
        {"tr", 23, "%23 kalori"}, {"en", 23, "23% of calories"}, {"de", 23, "23% der kcal"},
        {"fr", 7, "7% des kcal"}, {"ru", 23, "23% от ккал"},     {"es-MX", 100, "100% de calorías"},
        {"zh-Hans", 23, "23% 卡路里"},
    };
    struct DecimalCase {
        const char* language;
        double quantity;
        const char* text;  // a serving quantity outside the fraction table
    };
    const DecimalCase quantities[] = {
        {"de", 0.2, "0,2"}, {"ru", 1.07, "1,07"}, {"tr", 2.9, "2,9"}, {"en", 0.2, "0.2"}, {"zh-Hans", 0.2, "0.2"},
    };
    int checked = 0;
    for (const WaterCase& c : water) {
        if (GetParam() != c.language) continue;
        ++checked;
        EXPECT_EQ(waterConsumedValueText(withWater(c.unit, c.drunk, 1), false), c.text) << c.drunk;
    }
    for (const PercentCase& c : percents) {
        if (GetParam() != c.language) continue;
        ++checked;
        const auto s = withNutrient(NutrientType::protein, 40, 20);
        EXPECT_EQ(percentText(c.percent) + percentOfEnergySuffix(s, NutrientType::protein), c.text);
    }
    for (const DecimalCase& c : quantities) {
        if (GetParam() != c.language) continue;
        ++checked;
        EXPECT_EQ(FractionFormatter::format(c.quantity), c.text);
    }
    EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, NumberForms, ::testing::Values("en", "de", "pl", "ru", "fr", "tr", "es-MX", "zh-Hans"),
                         in_app_language::testName);

// Chinese counts glasses with the measure word 杯 ("5 杯", not "5 玻璃杯"); the kitchen's measuring
// cup, a unit of its own in the catalogue, is a 量杯.
TEST_P(MeasureWords, CupsAreCountedWithTheirMeasureWord) {
    struct Case {
        const char* key;
        double count;
        const char* text;
    };
    const Case cases[] = {{"serving.glass", 5, "杯"}, {"serving.glass", 1, "杯"}, {"serving.cup", 5, "量杯"}};
    for (const Case& c : cases) EXPECT_EQ(localizedCountString(c.key, c.count), c.text) << c.key << " " << c.count;
}

INSTANTIATE_TEST_SUITE_P(Languages, MeasureWords, ::testing::Values("zh-Hans"), in_app_language::testName);

// The day of a fast inside "Started: …" and "Ended: …" is a word inside a sentence: lower case
// where the language writes it so (English capitalises it, Chinese has no case).
TEST_P(DayInALine, TheRelativeDayIsWrittenAsWithinASentence) {
    struct Case {
        const char* language;
        const char* started;  // yesterday at 17:00
        const char* ended;    // today at 9:16
    };
    const Case cases[] = {
        {"zh-Hans", "开始于 昨天 17:00", "结束于 今天 09:16"},
        {"da", "Startet: i går, 17.00", "Sluttet: i dag, 09.16"},
        {"nl", "Gestart: gisteren, 17:00", "Beëindigd: vandaag, 09:16"},
        {"en", "Started: Yesterday, 5:00\u202FPM", "Ended: Today, 9:16\u202FAM"},
        {"fr", "Début\u00A0: hier, 17:00", "Fin\u00A0: aujourd’hui, 09:16"},
        {"de", "Gestartet: gestern, 17:00", "Beendet: heute, 09:16"},
        {"it", "Iniziato: ieri, 17:00", "Terminato: oggi, 09:16"},
        {"nb", "Startet: i går, 17:00", "Avsluttet: i dag, 09:16"},
        {"pl", "Rozpoczęto: wczoraj, 17:00", "Zakończono: dzisiaj, 09:16"},
        {"pt", "Início: ontem, 17:00", "Fim: hoje, 09:16"},
        {"ro", "Început: ieri, 17:00", "Sfârșit: azi, 09:16"},
        {"ru", "Начало: вчера, 17:00", "Конец: сегодня, 09:16"},
        {"es", "Inicio: ayer, 17:00", "Fin: hoy, 9:16"},
        {"es-MX", "Inicio: ayer, 17:00", "Fin: hoy, 09:16"},
        {"sv", "Startade: i går, 17:00", "Slutade: i dag, 09:16"},
        {"tr", "Başlangıç: dün, 17:00", "Bitiş: bugün, 09:16"},
    };
    FourCirclesWidgetData s;
    FastingData f;
    f.startDate = *foundation::NSDate::fromISO8601("2026-12-13T17:00:00Z");
    f.endDate = *foundation::NSDate::fromISO8601("2026-12-14T09:16:00Z");
    f.goal = 16;
    f.isEnded = true;
    s.fastingData = f;
    int checked = 0;
    for (const Case& c : cases) {
        if (GetParam() != c.language) continue;
        ++checked;
        const auto state = fastingBigViewState(kNow, s);
        const auto& ended = std::get<FastingBigViewState::Ended>(state.value);
        EXPECT_EQ(ended.lastFastStartedText, c.started);
        EXPECT_EQ(ended.lastFastEndedText, c.ended);
    }
    EXPECT_EQ(checked, 1);
}

INSTANTIATE_TEST_SUITE_P(AppLanguages, DayInALine, ::testing::ValuesIn(in_app_language::appLanguageCodes()),
                         in_app_language::testName);
