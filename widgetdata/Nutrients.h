// The nutrients a ring can show, one row each: where the day snapshot keeps its record, how its
// ring looks and is titled, what its amounts are measured in, and how the host app's records give
// its goal, what was eaten, its share of the day's energy and its amount in each meal.
//
// `kNutrientRows` is the one list of them, in `NutrientType` order: the snapshot's records, the
// per-meal sums, the ring colours, titles and units all derive from it. Adding a nutrient is a
// `NutrientType` case, its record in `FourCirclesWidgetData`, a row here and its resources (colour
// set, title text in every language); offering it to the one-circle widget is a row of
// `kOneCircleChoices` (widgetdata/OneCircleChoices.h).
#pragma once

#include "store/JuskDay.h"
#include "store/JuskMeal.h"
#include "widgetdata/FourCirclesWidgetData.h"
#include "widgetdata/Settings.h"

#include <cstddef>
#include <iterator>
#include <string_view>

struct NutrientRow {
    NutrientType type;
    // Its name in records and JSON ("calories"); its snapshot record is `<name>Data` in JSON.
    std::string_view rawValue;
    NutrientData FourCirclesWidgetData::*record;
    // The asset colour of its ring.
    std::string_view colour;
    // The key of its ring's title for these settings.
    std::string_view (*titleKey)(const WidgetSettings&);
    // Energy is counted in the user's energy unit (kcal, cal or kJ); every other nutrient in grams.
    bool isEnergy;

    // What the host app recorded. `shareOfEnergy` (the nutrient's share of the day's energy, in
    // percent) is null for a nutrient whose ring shows no such share.
    double (*goal)(const Settings&);
    double (*eaten)(const JuskDay&);
    double (*shareOfEnergy)(const JuskDay&);
    // Its amount in one meal, whose nutrients were read once for every row.
    double (*mealAmount)(const JuskMeal::Nutrients& nutrients, const WidgetSettings&);
};

inline constexpr NutrientRow kNutrientRows[] = {
    {NutrientType::calories, "calories", &FourCirclesWidgetData::caloriesData, "CaloriesWidget",
     [](const WidgetSettings& s) -> std::string_view { return s.energyUnit == EnergyUnit::kJ ? "energy" : "calories"; },
     true,
     [](const Settings& s) { return s.goalCalories(); },
     [](const JuskDay& d) { return d.currentCalories().doubleValue(); },
     nullptr,
     [](const JuskMeal::Nutrients& n, const WidgetSettings&) { return n.calories.doubleValue(); }},
    {NutrientType::protein, "protein", &FourCirclesWidgetData::proteinData, "ProteinWidget",
     [](const WidgetSettings&) -> std::string_view { return "protein"; },
     false,
     [](const Settings& s) { return s.goalProtein(); },
     [](const JuskDay& d) { return d.currentProteins().doubleValue(); },
     [](const JuskDay& d) { return d.getProteinPercentage(); },
     [](const JuskMeal::Nutrients& n, const WidgetSettings&) { return n.protein.doubleValue(); }},
    {NutrientType::carbs, "carbs", &FourCirclesWidgetData::carbsData, "CarbsWidget",
     [](const WidgetSettings& s) -> std::string_view { return s.isNetCarbsOn ? "nCarbsCircle" : "carbs"; },
     false,
     [](const Settings& s) { return s.goalCarbs(); },
     [](const JuskDay& d) { return d.currentNetCarbs().doubleValue(); },
     [](const JuskDay& d) { return d.getCarbsPercentage(); },
     [](const JuskMeal::Nutrients& n, const WidgetSettings& s) {
         return (s.isNetCarbsOn ? n.netCarbs : n.carbs).doubleValue();
     }},
    {NutrientType::fat, "fat", &FourCirclesWidgetData::fatData, "FatWidget",
     [](const WidgetSettings&) -> std::string_view { return "fat"; },
     false,
     [](const Settings& s) { return s.goalFat(); },
     [](const JuskDay& d) { return d.currentFat().doubleValue(); },
     [](const JuskDay& d) { return d.getFatPercentage(); },
     [](const JuskMeal::Nutrients& n, const WidgetSettings&) { return n.fat.doubleValue(); }},
};

inline constexpr size_t kNutrientCount = std::size(kNutrientRows);

// The row of a nutrient.
constexpr const NutrientRow& nutrientRow(NutrientType type) {
    return kNutrientRows[static_cast<size_t>(type)];
}

namespace nutrient_checks {

// Row i describes case i, has a name, a colour and a record, and no two rows share a name or a
// record. (A row that leaves out a field at its end is a warning, which fails the build.)
constexpr bool rowsAreInOrderAndComplete() {
    for (size_t i = 0; i < kNutrientCount; ++i) {
        const NutrientRow& row = kNutrientRows[i];
        if (static_cast<size_t>(row.type) != i) return false;
        if (row.rawValue.empty() || row.colour.empty() || !row.record) return false;
        for (size_t j = 0; j < i; ++j) {
            if (kNutrientRows[j].rawValue == row.rawValue || kNutrientRows[j].record == row.record) return false;
        }
    }
    return true;
}

static_assert(rowsAreInOrderAndComplete(),
              "kNutrientRows needs one complete row per NutrientType case, in case order, each with its own record");

}  // namespace nutrient_checks
