// The rings a user can choose for the one-circle widget, one row each, in the order the
// configuration list offers them: the choice's identifier (the raw value of `OneCircleState`, and
// the identifier of its configuration option, which the platform stores with the widget and the
// widget reads back), the key of the option's display string, and the ring it shows: a nutrient
// ring (its nutrient's row in widgetdata/Nutrients.h gives colour, title and amounts), the water
// ring or the fasting ring.
//
// `kOneCircleChoices` is the one list of them: the options the intents extension offers, the
// states the widget parses, and what the widget draws derive from it. Offering another nutrient is
// a row here (and the nutrient's own row). A plain value; any thread.
#pragma once

#include "widgetdata/Nutrients.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

enum class OneCircleRing { nutrient, water, fasting };

struct OneCircleChoiceRow {
    std::string_view identifier;
    // The option's display string in the configuration list, which has room for whole names (the
    // ring's own title may be shortened to fit the ring).
    std::string_view optionKey;
    OneCircleRing ring;
    // The nutrient of a nutrient ring.
    NutrientType nutrient = NutrientType::calories;
};

inline constexpr OneCircleChoiceRow kOneCircleChoices[] = {
    {"calories", "energy", OneCircleRing::nutrient, NutrientType::calories},
    {"carbs", "carbohydrates", OneCircleRing::nutrient, NutrientType::carbs},
    {"protein", "protein", OneCircleRing::nutrient, NutrientType::protein},
    {"fat", "fat", OneCircleRing::nutrient, NutrientType::fat},
    {"water", "water", OneCircleRing::water},
    {"fasting", "fasting.widget.title", OneCircleRing::fasting},
};

// The one-circle widget's choice of ring: a row of `kOneCircleChoices`. Two states are equal when
// their identifiers are.
class OneCircleState {
public:
    static constexpr size_t count = std::size(kOneCircleChoices);

    static const OneCircleState calories;
    static const OneCircleState carbs;
    static const OneCircleState protein;
    static const OneCircleState fat;
    static const OneCircleState water;
    static const OneCircleState fasting;

    // Every choice, in the order of the configuration list.
    static const std::array<OneCircleState, count>& allCases();

    // The state of exactly this identifier; the build fails when the table has none.
    static consteval OneCircleState withRawValue(std::string_view identifier) {
        for (size_t i = 0; i < count; ++i) {
            if (kOneCircleChoices[i].identifier == identifier) return OneCircleState(i);
        }
        throw "no one-circle choice has this identifier";
    }

    const OneCircleChoiceRow& row() const { return kOneCircleChoices[index_]; }
    size_t index() const { return index_; }

    bool operator==(const OneCircleState&) const = default;

private:
    constexpr explicit OneCircleState(size_t index) : index_(index) {}

    size_t index_;
};

inline constexpr OneCircleState OneCircleState::calories = OneCircleState::withRawValue("calories");
inline constexpr OneCircleState OneCircleState::carbs = OneCircleState::withRawValue("carbs");
inline constexpr OneCircleState OneCircleState::protein = OneCircleState::withRawValue("protein");
inline constexpr OneCircleState OneCircleState::fat = OneCircleState::withRawValue("fat");
inline constexpr OneCircleState OneCircleState::water = OneCircleState::withRawValue("water");
inline constexpr OneCircleState OneCircleState::fasting = OneCircleState::withRawValue("fasting");

// The identifier a state stands for ("calories", "carbs", ...).
std::string rawValue(OneCircleState state);
// The state whose identifier is exactly `text` (letter case included), else nothing.
std::optional<OneCircleState> OneCircleStateFromRawValue(std::string_view text);
// The key of the title the state's ring shows: its nutrient's title for these settings, or the
// water or fasting ring's own.
std::string_view oneCircleRingTitleKey(OneCircleState state, const WidgetSettings& settings);

namespace one_circle_checks {

// Every row has an identifier of its own and an option text, and a nutrient ring names a nutrient
// that has a row.
constexpr bool rowsAreDistinctAndComplete() {
    for (size_t i = 0; i < std::size(kOneCircleChoices); ++i) {
        const OneCircleChoiceRow& row = kOneCircleChoices[i];
        if (row.identifier.empty() || row.optionKey.empty()) return false;
        if (row.ring == OneCircleRing::nutrient && static_cast<size_t>(row.nutrient) >= kNutrientCount) return false;
        for (size_t j = 0; j < i; ++j) {
            if (kOneCircleChoices[j].identifier == row.identifier) return false;
        }
    }
    return true;
}

static_assert(rowsAreDistinctAndComplete(),
              "every one-circle choice needs its own identifier, an option text and, for a nutrient ring, a nutrient row");

}  // namespace one_circle_checks
