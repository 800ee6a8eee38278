// The tables that grow — the app languages, the nutrients and the one-circle choices — against what
// each row needs outside the code: a language its folder with every table English has (the
// localisation tests then check every required key in it), a nutrient its colour and title texts,
// a one-circle choice its option text, its ring's title, colour and link, and a drawing of its own.
// Every list here comes from the tables, so a new row is checked without editing this file.
#include "widgets/EntryViews.h"
#include "widgets/NutrientCircle.h"

#include "widgetdata/AppLanguage.h"
#include "widgetdata/IntentHandler.h"
#include "widgetdata/LocalizationManager.h"
#include "widgetdata/Nutrients.h"
#include "widgetdata/OneCircleChoices.h"
#include "widgets/AssetSymbols.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/widgets/WidgetDrawing.h"

namespace fs = std::filesystem;
using namespace ui;
using namespace widget_drawing;

namespace {

const fs::path kResources = fs::path(JUSK_SOURCE_DIR) / "resources";

// The keys of the default table that the tables must hold in every language.
std::set<std::string> requiredKeys() {
    std::set<std::string> keys;
    std::ifstream in(std::string(JUSK_SOURCE_DIR) + "/tests/widgetdata/fixtures/required-keys.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t a = line.find('\t'), b = line.find('\t', a + 1);
        if (a == std::string::npos || b == std::string::npos) continue;
        if (line.compare(0, a, "Localizable") == 0) keys.insert(line.substr(a + 1, b - a - 1));
    }
    return keys;
}

std::set<std::string> filesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Every setting a title depends on, both ways.
std::vector<WidgetSettings> titleSettings() {
    std::vector<WidgetSettings> all;
    for (EnergyUnit unit : {EnergyUnit::kcal, EnergyUnit::cal, EnergyUnit::kJ}) {
        for (bool netCarbs : {false, true}) {
            WidgetSettings s;
            s.energyUnit = unit;
            s.isNetCarbsOn = netCarbs;
            all.push_back(s);
        }
    }
    return all;
}

// A day in which every nutrient has amounts of its own, with water and a running fast.
FourCirclesWidgetData aDay() {
    FourCirclesWidgetData d;
    for (const NutrientRow& row : kNutrientRows) {
        const double i = static_cast<double>(row.type);
        NutrientData& n = d.*row.record;
        n.type = row.type;
        n.value = 0.4 + 0.1 * i;
        n.eatenValue = 101 + i;
        n.leftValue = 201 + i;
        n.percentValue = 31 + static_cast<int64_t>(i);
        n.mealsPercents = {n.value / 2, 0, n.value / 2, 0, 0};
    }
    addWaterAndRunningFast(d);
    return d;
}

bool drawsColour(const DisplayList& l, const RGBA& colour) {
    for (const auto& c : l.commands) {
        if (auto f = std::get_if<FillPathCommand>(&c); f && f->color == colour) return true;
        if (auto s = std::get_if<StrokePathCommand>(&c); s && s->color == colour) return true;
    }
    return false;
}

const CGSize kSmall{170, 170};

}  // namespace

// ---- Languages ----

TEST(EveryAppLanguage, HasItsFolderWithEveryTableEnglishHas) {
    const std::set<std::string> english = filesIn(kResources / "en.lproj");
    ASSERT_FALSE(english.empty());
    for (AppLanguage language : AppLanguage::allCases()) {
        const fs::path folder = kResources / (language.code() + ".lproj");
        ASSERT_TRUE(fs::is_directory(folder)) << language.code() << ": no " << folder.filename();
        EXPECT_EQ(filesIn(folder), english) << language.code();
    }
}

// A folder of texts that no row names could never be chosen, and no test would look at it.
TEST(EveryAppLanguage, EveryLanguageFolderIsAnAppLanguage) {
    std::set<std::string> codes;
    for (AppLanguage language : AppLanguage::allCases()) codes.insert(language.code());
    for (const auto& entry : fs::directory_iterator(kResources)) {
        if (entry.path().extension() != ".lproj") continue;
        EXPECT_TRUE(codes.count(entry.path().stem().string())) << entry.path().filename() << " has no row";
    }
}

// ---- Nutrients ----

TEST(EveryNutrient, HasItsColourAndTitleTexts) {
    testsupport::ScopedEnvironment environment;
    const auto keys = requiredKeys();
    ASSERT_FALSE(keys.empty());
    for (const NutrientRow& row : kNutrientRows) {
        SCOPED_TRACE(std::string(row.rawValue));
        EXPECT_EQ(rawValue(row.type), row.rawValue);
        const Color colour = ColorResource{std::string(row.colour)}.color();
        EXPECT_TRUE(colour.resolve(ColorScheme::light).has_value()) << row.colour << " is not in the catalogue";
        EXPECT_TRUE(colour.resolve(ColorScheme::dark).has_value()) << row.colour << " has no dark appearance";
        for (const WidgetSettings& s : titleSettings()) {
            EXPECT_TRUE(keys.count(std::string(row.titleKey(s)))) << row.titleKey(s) << " is not a required key";
        }
    }
}

// A ring reads its own record, is drawn in its own colour, and shows a share of the day's energy
// exactly when its nutrient has one (energy itself has none: "0% of calories" under a ring that is
// not a share of energy is wrong).
class EveryNutrientRing : public WidgetDrawingTest {};

TEST_F(EveryNutrientRing, ShowsItsOwnRecordColourAndShare) {
    const FourCirclesWidgetData d = aDay();
    for (const NutrientRow& row : kNutrientRows) {
        SCOPED_TRACE(std::string(row.rawValue));
        const NutrientData& record = d.*row.record;
        const JuskCircle ring = nutrientCircle(d, row.type, NutrientRingSize::big);
        EXPECT_EQ(ring.circle.segmentCircleColor, ColorResource{std::string(row.colour)}.color());
        const auto& big = std::get<CircleSize::Big>(ring.size.value());
        EXPECT_EQ(big.title, localizedString(std::string(row.titleKey(d.settings))));
        EXPECT_EQ(big.eatenValue, nutrientValueWithUnitText(d.settings, row.type, record.eatenValue));
        EXPECT_EQ(big.leftValue, nutrientValueWithUnitText(d.settings, row.type, record.leftValue));
        if (row.shareOfEnergy) {
            EXPECT_EQ(big.percents, record.percentValue.value_or(0));
            EXPECT_NE(big.percentsText, "");
        } else {
            EXPECT_EQ(big.percents, 0);
            EXPECT_EQ(big.percentsText, "");
        }
    }
}

// ---- One-circle choices ----

TEST(EveryRingChoice, IsOfferedUnderItsIdentifierWithARequiredText) {
    testsupport::ScopedEnvironment environment;
    const auto keys = requiredKeys();
    const auto options = oneCircleTypeOptions();
    ASSERT_EQ(options.size(), OneCircleState::allCases().size());
    for (OneCircleState state : OneCircleState::allCases()) {
        const OneCircleChoiceRow& row = state.row();
        SCOPED_TRACE(std::string(row.identifier));
        EXPECT_EQ(options[state.index()]->identifier(), std::string(row.identifier));
        EXPECT_TRUE(keys.count(std::string(row.optionKey))) << row.optionKey << " is not a required key";
        EXPECT_EQ(OneCircleStateFromRawValue(row.identifier), state);
        for (const WidgetSettings& s : titleSettings()) {
            EXPECT_TRUE(keys.count(std::string(oneCircleRingTitleKey(state, s))))
                << oneCircleRingTitleKey(state, s) << " is not a required key";
        }
    }
}

// The choices the widget first offered keep their identifiers and order; a new one may come
// anywhere between them.
TEST(EveryRingChoice, TheFirstChoicesKeepTheirOrder) {
    const std::vector<std::string> first = {"calories", "carbs", "protein", "fat", "water", "fasting"};
    auto at = first.begin();
    for (OneCircleState state : OneCircleState::allCases()) {
        if (at != first.end() && rawValue(state) == *at) ++at;
    }
    EXPECT_TRUE(at == first.end()) << "out of order or missing: " << *at;
    EXPECT_EQ(rawValue(OneCircleState::carbs), "carbs");
}

class EveryRingChoiceDrawn : public WidgetDrawingTest {};

// Configured by its identifier, the widget draws the choice's own ring: its title, its colour,
// its link (a nutrient ring has none), and a drawing no other choice makes.
TEST_F(EveryRingChoiceDrawn, WithItsTitleColourAndLink) {
    const FourCirclesWidgetData d = aDay();
    std::map<std::string, std::string> drawnBy;  // dump -> identifier
    for (OneCircleState state : OneCircleState::allCases()) {
        const OneCircleChoiceRow& row = state.row();
        SCOPED_TRACE(std::string(row.identifier));
        OneCircleWidgetIntent intent;
        intent.setType(std::make_shared<OneCircleWidgetType>(std::string(row.identifier), "shown"));
        EXPECT_EQ(oneCircleState(intent), state);
        const DisplayList l = draw(oneCircleEntryBody(d, intent, 15), WidgetFamily::systemSmall, kSmall);

        const std::string title = localizedString(std::string(oneCircleRingTitleKey(state, d.settings)));
        const auto shown = texts(l);
        EXPECT_NE(std::find(shown.begin(), shown.end(), title), shown.end()) << "no title \"" << title << "\"";

        std::string colour;
        std::optional<std::string> link;
        switch (row.ring) {
        case OneCircleRing::nutrient: colour = nutrientRow(row.nutrient).colour; break;
        case OneCircleRing::water:
            colour = "Water";
            link = kScheme + "widget/water/open";
            break;
        case OneCircleRing::fasting:
            colour = "Fasting";
            link = kScheme + "widget/fasting/open";
            break;
        }
        const auto rgba = ColorResource{colour}.color().resolve(ColorScheme::light);
        ASSERT_TRUE(rgba.has_value()) << colour;
        EXPECT_TRUE(drawsColour(l, *rgba)) << "not drawn in " << colour;
        EXPECT_EQ(l.widgetURL, link);

        auto [other, fresh] = drawnBy.emplace(l.dump(), std::string(row.identifier));
        EXPECT_TRUE(fresh) << "draws the same as " << other->second;
    }
}
