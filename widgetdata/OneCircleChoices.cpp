/*
 * Each state is only an index into kOneCircleChoices, so its identifier, its parsing and its title
 * key all read that row.
 */
#include "widgetdata/OneCircleChoices.h"

#include <utility>

const std::array<OneCircleState, OneCircleState::count>& OneCircleState::allCases() {
    // Built on first call: one state per index from 0 to count-1, so the list follows table order.
    static const std::array<OneCircleState, count> all = []<size_t... I>(std::index_sequence<I...>) {
        return std::array<OneCircleState, count>{OneCircleState(I)...};
    }(std::make_index_sequence<count>());
    return all;
}

std::string rawValue(OneCircleState state) {
    return std::string(state.row().identifier);
}

std::optional<OneCircleState> OneCircleStateFromRawValue(std::string_view text) {
    for (OneCircleState state : OneCircleState::allCases()) {
        if (state.row().identifier == text) return state;
    }
    // Identifiers are compared exactly, so "Water" finds nothing.
    return std::nullopt;
}

std::string_view oneCircleRingTitleKey(OneCircleState state, const WidgetSettings& settings) {
    switch (state.row().ring) {
    case OneCircleRing::nutrient: return nutrientRow(state.row().nutrient).titleKey(settings);
    case OneCircleRing::water: return "water";
    case OneCircleRing::fasting: return "fasting.widget.title";
    }
    // Reached only for a ring value outside the three cases; it gives an empty key.
    return {};
}
