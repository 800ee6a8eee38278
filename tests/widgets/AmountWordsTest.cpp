// The words that the rings, the water line and the water widget put after an amount, in every app
// language, built by the widgets' own text builders for every unit and kind of amount they show:
// grams, kcal, Calories and kJ after whole numbers; millilitres, ounces and cups after whole
// numbers, fractions and 0. One wording must read right after all of them, so a language may not
// use a word that agrees with one unit's gender or one number only; the one exception is the word
// after a number of cups drunk, which may agree with that number as shown (Russian "1 стакан
// выпит", "2 стакана выпито"). The same table names what "cal" (the food Calorie) reads as and
// the title of the eating window.
#include "widgets/FastingCircle.h"
#include "widgets/NutrientCircle.h"
#include "widgets/WaterView.h"
#include "widgets/WidgetTextBuilders.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSTimeZone.h"
#include "store/SharedPreference.h"
#include "widgetdata/LocalizationManager.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/plurrule.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using foundation::NSDate;

namespace {

struct Wording {
    const char* language;
    const char* eaten;         // after what was eaten of any nutrient
    const char* left;          // after what is left, in the rings and the water line
    const char* over;          // after what went over the goal, the same places
    const char* waterLeft;     // after what is left to drink, in the water widget
    const char* drunk;         // after what was drunk, in the water widget, in every water unit
    const char* calorie;       // the energy unit "cal", the food Calorie
    const char* eatingWindow;  // the eating window's title
    // Wordings that read wrong in one of these places (they agree with one unit or number only,
    // or mean something else); none of them may appear there.
    std::vector<const char*> wrong;
    // After a number of cups that takes the singular ("1 стакан", "21 стакан"), where the language
    // makes the word agree with it; else `drunk`.
    const char* drunkAfterOneCup = nullptr;
};

// Test names and failures name the language only.
void PrintTo(const Wording& w, std::ostream* os) { *os << w.language; }

const Wording kWordings[] = {
    {"en", "eaten", "left", "over", "left", "consumed", "Cal", "Eating", {}},
    {"da", "spist", "tilbage", "over", "tilbage", "drukket", "kcal", "Spisetid", {"Cal"}},
    {"de", "bisher", "übrig", "über dem Ziel", "übrig", "getrunken", "kcal", "Essphase", {"zu viel", "mehr", "Cal"}},
    {"es", "hoy", "por consumir", "de exceso", "por beber", "hasta ahora", "kcal", "Ingesta",
     {"más", "extra", "de más", "consumido", "consumidos", "consumidas", "restante", "restantes", "bebido", "bebidos", "Cal", "Alimentación"}},
    {"es-MX", "hoy", "por consumir", "de exceso", "por beber", "hasta ahora", "kcal", "Ingesta",
     {"más", "extra", "de más", "consumido", "consumidos", "consumidas", "restante", "restantes", "tomado", "tomados", "Cal", "Alimentación"}},
    {"fr", "jusqu’ici", "encore", "en plus", "à boire", "jusqu’ici", "kcal", "Repas",
     {"en trop", "consommé", "consommés", "consommées", "restant", "restants", "bus", "bue", "bues", "Cal", "Alimentation"}},
    {"it", "finora", "ancora", "in più", "da bere", "finora", "kcal", "Pasti",
     {"assunti", "assunte", "rimanenti", "bevuti", "bevuta", "bevute", "Cal", "Alimentazione"}},
    {"nb", "spist", "igjen", "over", "igjen", "drukket", "kcal", "Spisetid", {"Cal"}},
    {"nl", "gegeten", "over", "extra", "over", "gedronken", "kcal", "Eettijd", {"te veel", "Cal"}},
    {"pl", "dziś", "do celu", "ponad cel", "do wypicia", "do tej pory", "kcal", "Posiłki",
     {"zostało", "więcej", "za dużo", "zjedzone", "wypita", "wypite", "wypito", "Cal", "Jedzenie"}},
    {"pt", "hoje", "ainda", "a mais", "a beber", "até agora", "kcal", "Refeições",
     {"consumido", "consumidos", "restante", "restantes", "bebido", "bebidos", "Cal", "Alimentação"}},
    {"ro", "azi", "încă", "în plus", "încă", "azi", "kcal", "Mese",
     {"consumat", "consumate", "rămas", "rămase", "băut", "băuți", "băute", "Cal", "Alimentație"}},
    {"ru", "съели", "ещё", "сверху", "ещё", "выпито", "ккал", "Еда", {"всего", "сверх", "кал", "Питание"}, "выпит"},
    {"sv", "ätit", "kvar", "över", "kvar", "druckit", "kcal", "Ättid", {"drucket", "druckna", "Cal"}},
    {"tr", "alındı", "kaldı", "fazla", "kaldı", "içildi", "kcal", "Yemek", {"Cal", "Beslenme"}},
    {"zh-Hans", "已摄入", "剩余", "超出", "待喝", "已喝", "大卡", "进食窗口", {"进食期"}},
};

// The wording of a language is a judgement the code cannot make: a language without its row here
// is a language nobody has checked.
TEST(AmountWordsTable, HasOneRowForEveryAppLanguage) {
    std::multiset<std::string> rows;
    for (const Wording& w : kWordings) rows.insert(w.language);
    for (AppLanguage language : AppLanguage::allCases())
        EXPECT_EQ(rows.count(language.code()), 1u) << language.code() << ": add its row to kWordings";
    EXPECT_EQ(rows.size(), AppLanguage::allCases().size()) << "a row for a language the app does not have";
}

// Everything the nutrient rings and the water views can put before their words.
const double kWholeAmounts[] = {0, 1, 2, 3, 5, 11, 21, 22, 79, 1450};
const double kWaterAmounts[] = {0, 0.4, 1, 1.4, 1.5, 2, 2.5, 4.6, 5, 8.5, 21, 22.4, 250, 1999};

// The app language comes from the host app's custom language, which is the only way to reach
// es-MX; the device's preferred language is the same, so counts are formatted in its locale too.
class AmountWords : public ::testing::TestWithParam<Wording> {
protected:
    void SetUp() override {
        container_ = fs::temp_directory_path() / ("amount-words-" + std::to_string(getpid()));
        fs::create_directories(container_);
        foundation::NSFileManager::defaultManager().setContainerOverride(container_);
        foundation::NSLocale::setPreferredLanguages(std::vector<std::string>{GetParam().language});
        foundation::NSTimeZone::setDefaultTimeZone("UTC");
        foundation::Clock::setNow(now());
        SharedPreference::shared().setCustomLanguageCode(std::string(GetParam().language));
        LocalizationManager::shared().assignSharedPreferences(SharedPreference::shared());
        ASSERT_EQ(LocalizationManager::shared().currentLanguageCode(), GetParam().language);
    }
    void TearDown() override {
        SharedPreference::shared().setCustomLanguageCode(std::nullopt);
        fs::remove_all(container_);
    }
    static NSDate now() { return *NSDate::fromISO8601("2026-12-14T12:00:00Z"); }

    // A wording may be right in one place and wrong in another only by accident; the table's
    // wrong ones are wrong everywhere these words go.
    void expectNotWrong(const std::string& word, const std::string& shown) const {
        for (const char* wrong : GetParam().wrong) EXPECT_NE(word, wrong) << shown;
    }

    testsupport::ScopedEnvironment environment_;
    fs::path container_;
};

FourCirclesWidgetData withNutrients(EnergyUnit energy, double amount, bool over) {
    FourCirclesWidgetData s;
    s.settings.energyUnit = energy;
    for (NutrientData* n : {&s.caloriesData, &s.carbsData, &s.proteinData, &s.fatData}) {
        n->value = over ? 1.5 : 0.5;
        n->eatenValue = amount;
        n->leftValue = over ? -amount : amount;
        n->percentValue = 20;
    }
    return s;
}

// Whether the language words a whole count like 1 (CLDR's "one"): 1 and 21 in Russian.
bool takesTheSingular(const std::string& language, double count) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icu::Locale(language.c_str()), status));
    EXPECT_TRUE(U_SUCCESS(status)) << language;
    return U_SUCCESS(status) && rules->select(count) == UNICODE_STRING_SIMPLE("one");
}

FourCirclesWidgetData withWater(WaterUnit unit, double drunk, double left) {
    FourCirclesWidgetData s;
    s.settings.waterUnit = unit;
    s.waterData = WaterData{left, drunk + left};
    return s;
}

}  // namespace

TEST_P(AmountWords, NutrientRingWordsAfterEveryUnitAndAmount) {
    const Wording& w = GetParam();
    for (EnergyUnit energy : {EnergyUnit::kcal, EnergyUnit::cal, EnergyUnit::kJ}) {
        for (NutrientType type : {NutrientType::calories, NutrientType::carbs, NutrientType::protein, NutrientType::fat}) {
            for (double amount : kWholeAmounts) {
                for (bool over : {false, true}) {
                    auto ring = nutrientCircle(withNutrients(energy, amount, over), type, NutrientRingSize::big);
                    const auto* big = std::get_if<CircleSize::Big>(&ring.size.value());
                    ASSERT_NE(big, nullptr);
                    const std::string eaten = big->eatenValue + " " + big->consumedText;
                    const std::string rest = big->leftValue + " " + big->leftText;
                    EXPECT_EQ(big->consumedText, w.eaten) << eaten;
                    EXPECT_EQ(big->leftText, over ? w.over : w.left) << rest;
                    expectNotWrong(big->consumedText, eaten);
                    expectNotWrong(big->leftText, rest);
                }
            }
        }
    }
}

// "cal" is the food Calorie, a kilocalorie: each language writes it as its readers know food
// energy, never as the small calorie.
TEST_P(AmountWords, TheFoodCalorieReadsAsFoodEnergy) {
    const Wording& w = GetParam();
    auto ring = nutrientCircle(withNutrients(EnergyUnit::cal, 1450, false), NutrientType::calories,
                               NutrientRingSize::big);
    const auto& big = std::get<CircleSize::Big>(ring.size.value());
    EXPECT_EQ(big.eatenValue, std::string("1450 ") + w.calorie);
    const std::string unit = big.eatenValue.substr(big.eatenValue.find(' ') + 1);
    expectNotWrong(unit, big.eatenValue);
}

TEST_P(AmountWords, WaterWordsAfterEveryUnitAndAmount) {
    const Wording& w = GetParam();
    for (WaterUnit unit : {WaterUnit::ml, WaterUnit::flOz, WaterUnit::cup}) {
        for (double amount : kWaterAmounts) {
            for (bool over : {false, true}) {
                const auto s = withWater(unit, amount, over ? -amount : amount);
                WaterView view(s);
                for (bool small : {true, false}) {
                    const std::string left = waterLeftValueText(s, small);
                    const std::string drunk = waterConsumedValueText(s, small);
                    const std::string lineWord = waterDescribeText(s);
                    const std::string widgetWord = view.isOverGoal ? view.overDescriptionText : view.leftDescriptionText;
                    const std::string shownLine = left + " " + lineWord;
                    const std::string shownLeft = left + " " + widgetWord;
                    const std::string shownDrunk = drunk + " " + view.consumedText;
                    // Over the goal only with something left over: 0 left is not over.
                    EXPECT_EQ(lineWord, over && amount > 0 ? w.over : w.left) << shownLine;
                    EXPECT_EQ(widgetWord, over && amount > 0 ? w.over : w.waterLeft) << shownLeft;
                    const bool agrees = w.drunkAfterOneCup != nullptr && unit == WaterUnit::cup &&
                                        amount == std::trunc(amount) && takesTheSingular(w.language, amount);
                    EXPECT_EQ(view.consumedText, agrees ? w.drunkAfterOneCup : w.drunk) << shownDrunk;
                    EXPECT_EQ(waterConsumedTitle(s), view.consumedText) << shownDrunk;
                    expectNotWrong(lineWord, shownLine);
                    expectNotWrong(widgetWord, shownLeft);
                    expectNotWrong(view.consumedText, shownDrunk);
                }
            }
        }
    }
}

TEST_P(AmountWords, TheEatingWindowIsNamedAsSuch) {
    const Wording& w = GetParam();
    FastingCircle ring(0.5, "", "", std::nullopt, FastingCircleState::feeding);
    EXPECT_EQ(ring.feedingTitle, w.eatingWindow);
    expectNotWrong(ring.feedingTitle, ring.feedingTitle);

    FourCirclesWidgetData s;
    FastingData f;
    f.startDate = now().dateByAddingTimeInterval(-2 * 3600);
    f.endDate = f.startDate.dateByAddingTimeInterval(8 * 3600);
    f.goal = 8;
    f.isFeeding = true;
    s.fastingData = f;
    auto state = fastingBigViewState(now(), s);
    const auto& feeding = std::get<FastingBigViewState::Feeding>(state.value);
    EXPECT_NE(feeding.titleFeedingText.find(w.eatingWindow), std::string::npos) << feeding.titleFeedingText;
}

INSTANTIATE_TEST_SUITE_P(AppLanguages, AmountWords, ::testing::ValuesIn(kWordings),
                         [](const ::testing::TestParamInfo<Wording>& info) {
                             std::string name = info.param.language;
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });
