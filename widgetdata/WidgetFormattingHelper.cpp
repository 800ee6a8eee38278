/*
 * Builds the short texts of a widget row for a logged food or a recipe: a serving text, an
 * optional metric weight for foods, and an info line that leads with carbohydrates or energy and
 * joins the parts with bullets. A caller first builds the serving text (foodServingText or
 * recipeServingText) and, for foods, the metric text, then passes them to the matching info-line
 * method, so each piece is formed once per row. Every serving text goes through the local
 * servingText helper, which decides how the unit follows the number from the app language, the
 * catalogue of custom serving names and, for foods, the region's plural rule. The functions keep
 * no state of their own between calls.
 */
#include "widgetdata/WidgetFormattingHelper.h"

#include "store/JuskFoodPresentable.h"
#include "store/JuskServingPresentable.h"
#include "widgetdata/CustomServings.h"
#include "widgetdata/FormattingHelper.h"
#include "widgetdata/FractionFormatter.h"
#include "widgetdata/LocalizationManager.h"
#include "widgetdata/PluralCategory.h"
#include "widgetdata/Settings.h"

#include <cmath>
#include <vector>

namespace {

// Separator with a blank on each side; join puts it only between parts, never before the first.
const char* const kBullet = " \u2022 ";
// Sign between a count and a unit with no known plural, giving texts like "3 × bar".
const char* const kTimes = " \u00D7 ";

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    // The separator is skipped only while the output is still empty, so an empty first part adds
    // nothing, but an empty later part still adds its separator.
    for (const auto& p : parts) out += (out.empty() ? "" : kBullet) + p;
    return out;
}

// Plain equality on the app language code: only exactly "ru" or "pl" match, so a code carrying a
// region part would not.
bool fractionTakesItsOwnForm() {
    const std::string code = LocalizationManager::shared().currentLanguageCode();
    return code == "ru" || code == "pl";
}

// The serving text of a quantity and its unit. `pluralForm` says the unit already agrees with the
// quantity (a food's own plural form was picked).
std::string servingText(double q, const std::optional<std::string>& unit, bool pluralForm) {
    // FractionFormatter formats the quantity once, and every branch below puts its unit after this
    // number.
    std::string n = FractionFormatter::format(q);
    // With no unit the text is the bare number, as for a food with no chosen serving or a recipe
    // with no serving name.
    if (!unit) return n;
    // Checked before pluralForm, so grams and serving grams get no blank even when a food's own
    // plural form was picked.
    if (isGramOrServingUnit(*unit)) return n + *unit;
    // The unit already agrees with q and needs no catalogue lookup or multiplication sign.
    if (pluralForm) return n + " " + *unit;
    // Covers zero, fractions such as 0.5 and exactly 1; all of them keep the unit as given unless
    // the fraction case below applies.
    if (q <= 1) {
        // Russian and Polish word a part of a unit in a form of its own ("½ ломтика", "½ plasterka");
        // a catalogue unit has that form. Elsewhere the singular reads right ("½ slice").
        if (fractionTakesItsOwnForm() && q != std::trunc(q)) {
            // Only a non-whole q such as 0.5 gets here; 0 and 1 fail the trunc test and keep the
            // given unit.
            const auto& names = CustomServings::shared().localizedNamePairs();
            auto pair = names.find(*unit);
            // The unit is matched by its exact text; when no pair matches, the code falls back to
            // the unit as given.
            if (pair != names.end()) return n + " " + localizedCountString(pair->second, q);
        }
        return n + " " + *unit;
    }

    // Above one, a catalogue unit takes its name for that count; any other unit is counted with a
    // multiplication sign, since its plural is unknown.
    const auto& catalogue = CustomServings::shared();
    // Trace: q = 3 with a unit that has a name pair gives that pair's form for 3; a unit that is
    // only among servingNames keeps its own text; a unit in neither gives "3 × unit".
    auto pair = catalogue.localizedNamePairs().find(*unit);
    bool known = pair != catalogue.localizedNamePairs().end() || catalogue.servingNames().count(*unit) > 0;
    // Unknown means it has no localized pair and is not among the catalogue's serving names.
    if (!known) return n + kTimes + *unit;
    if (pair != catalogue.localizedNamePairs().end()) return n + " " + localizedCountString(pair->second, q);
    return n + " " + *unit;
}

// Maps the raw energy setting to a localized label; any value other than 0, 1 or 2 gives an empty
// label, so callers end up with the number and a trailing blank.
std::string energyLabel(int64_t energyUnit) {
    switch (energyUnit) {
        case 0: return localizedString("kcal");
        case 1: return localizedString("cal");
        case 2: return localizedString("kJ");
        default: return "";
    }
}

// Produces the metric-formatted amount, the localized gram sign with no blank, then the carbs
// word; the same netCarbs flag that chose the amount picks the word key.
std::string carbsFirst(double amount, bool netCarbs) {
    return FormattingHelper::metricQuantityString(amount) + localizedString("g") + " " +
           localizedString(netCarbs ? "nCarbsWidget" : "carbsMany");
}

// False both for a missing text and for an empty one, so either kind disqualifies the three-form
// path in foodServingText.
bool nonEmpty(const std::optional<std::string>& s) { return s && !s->empty(); }

}  // namespace

bool isGramOrServingUnit(const std::string& unit) {
    // Both the raw keys and their localized texts count, so a unit matches whichever of the two
    // forms it arrives in.
    return unit == "g" || unit == localizedString("g") || unit == "serving_g" || unit == localizedString("serving_g");
}

std::string WidgetFormattingHelper::foodServingText(const JuskAppMeal& portion) {
    // The portion's eaten quantity drives both the plural choice below and the number shown.
    double q = portion.servingQuantity().doubleValue();
    auto serving = portion.choosenServing();
    auto food = portion.food();
    // With no food there is no region, so the rule below falls back to simple.
    auto region = food ? food->region() : std::nullopt;
    // A food from Russia or Poland may carry its own three forms, chosen by that language's rule.
    const PluralRule rule = region == "RU" ? PluralRule::russian : region == "PL" ? PluralRule::polish : PluralRule::simple;

    std::optional<std::string> unit;
    bool pluralForm = false;
    // The food's own forms are used only when all three are present and non-empty; if any one is
    // missing, the code falls back to the single description and leaves agreement to servingText.
    if (serving && nonEmpty(serving->measurementDescriptionSingle()) && nonEmpty(serving->measurementDescriptionFew()) &&
        nonEmpty(serving->measurementDescriptionOther())) {
        // pluralCategory maps the rule and q to one, few or many, and each category takes its
        // matching description.
        switch (pluralCategory(rule, q)) {
            case PluralCategory::one: unit = serving->measurementDescriptionSingle(); break;
            case PluralCategory::few: unit = serving->measurementDescriptionFew(); break;
            case PluralCategory::many: unit = serving->measurementDescriptionOther(); break;
        }
        // Tells servingText the unit already agrees with q, which skips its catalogue lookup and
        // the multiplication-sign form.
        pluralForm = true;
    } else if (serving) {
        // measurementDescription wins; when it is absent servingDescription is used, and if that
        // is absent too, servingText returns the bare number.
        unit = serving->measurementDescription() ? serving->measurementDescription() : serving->servingDescription();
    }
    // Without a chosen serving, unit stays empty and pluralForm stays false.
    return servingText(q, unit, pluralForm);
}

std::optional<std::string> WidgetFormattingHelper::foodMetricAmountText(const JuskAppMeal& portion) {
    auto serving = portion.choosenServing();
    // No chosen serving means no metric text, and info lines then omit that part.
    if (!serving) return std::nullopt;
    const auto& amount = serving->metricServingAmount();
    const auto& unit = serving->metricServingUnit();
    const auto& description = serving->measurementDescription();
    // Nothing when amount, unit or description is missing, when the description is the metric unit
    // itself, or when the per-serving amount is zero.
    if (!amount || !unit || !description || *description == *unit || amount.doubleValue() == 0) return std::nullopt;
    // Scaled by the eaten quantity: 30 per serving with unit "g" and quantity 2 gives
    // metricQuantityString(60) followed by the localized "g".
    return FormattingHelper::metricQuantityString(amount.doubleValue() * portion.servingQuantity().doubleValue()) +
           localizedString(*unit);
}

std::string WidgetFormattingHelper::foodCarbsInfoLine(const JuskAppMeal& portion, bool netCarbs,
                                                      const std::string& servingText,
                                                      const std::optional<std::string>& metricText) {
    // The same netCarbs flag later picks the label in carbsFirst, so amount and word always match.
    double amount = (netCarbs ? portion.netCarbs() : portion.carbs()).doubleValue();
    // Order is fixed: carbs, serving, then the metric weight only when one was given.
    std::vector<std::string> parts{carbsFirst(amount, netCarbs), servingText};
    if (metricText) parts.push_back(*metricText);
    return join(parts);
}

std::string WidgetFormattingHelper::foodEnergyInfoLine(const JuskAppMeal& portion, int64_t energyUnit,
                                                       const std::string& servingText,
                                                       const std::optional<std::string>& metricText) {
    // Stored calories are scaled by energyFactor for the chosen unit; the same raw setting then
    // picks the label.
    double amount = energyFactor(static_cast<EnergyUnit>(energyUnit)) * portion.calories().doubleValue();
    std::vector<std::string> parts{FormattingHelper::metricQuantityString(amount) + " " + energyLabel(energyUnit),
                                   servingText};
    if (metricText) parts.push_back(*metricText);
    return join(parts);
}

std::string WidgetFormattingHelper::recipeServingText(const JuskRecipe& recipe) {
    // A recipe without an eaten quantity counts as one serving.
    double q = recipe.eatenServingQuantity() ? recipe.eatenServingQuantity().doubleValue() : 1.0;
    // pluralForm is false, so a recipe's serving name goes through the catalogue lookup and, above
    // one, gets the multiplication sign when it is unknown: 2 with an unknown name gives "2 ×
    // name".
    return servingText(q, recipe.servingName(), false);
}

std::string WidgetFormattingHelper::recipeCarbsInfoLine(const JuskRecipe& recipe, bool netCarbs,
                                                        const std::string& servingText) {
    // Computes the sums from recipe.nutrients() on every call.
    return recipeCarbsInfoLine(recipe, recipe.nutrients(), netCarbs, servingText);
}

std::string WidgetFormattingHelper::recipeEnergyInfoLine(const JuskRecipe& recipe, int64_t energyUnit,
                                                         const std::string& servingText) {
    return recipeEnergyInfoLine(recipe, recipe.nutrients(), energyUnit, servingText);
}

std::string WidgetFormattingHelper::recipeCarbsInfoLine(const JuskRecipe& recipe, const JuskRecipe::Nutrients& sums,
                                                        bool netCarbs, const std::string& servingText) {
    // eatenShare scales the recipe totals to the part eaten: a share of 0.5 of 40 carbs gives 20.
    double amount = recipe.eatenShare() * (netCarbs ? sums.netCarbs : sums.carbs).doubleValue();
    return join({carbsFirst(amount, netCarbs), servingText});
}

std::string WidgetFormattingHelper::recipeEnergyInfoLine(const JuskRecipe& recipe, const JuskRecipe::Nutrients& sums,
                                                         int64_t energyUnit, const std::string& servingText) {
    // Share times calories times unit factor: a share of 0.25 of 800 calories gives 200 before the
    // factor is applied.
    double amount = recipe.eatenShare() * sums.calories.doubleValue() * energyFactor(static_cast<EnergyUnit>(energyUnit));
    return join({FormattingHelper::metricQuantityString(amount) + " " + energyLabel(energyUnit), servingText});
}
