// The fasting and water texts, states and fractions that the views show, computed from the
// optional day snapshot (absent in placeholders). Stateless free functions: they read their
// arguments, the app language's texts and the device clock, and keep nothing. Any thread.
//
// A fast is feeding when `isFeeding` is set, ended when only `isEnded` is set, fasting otherwise.
// The reference time of a snapshot is its `date` when set, else the present moment; a fast has
// passed its end when the reference time is not earlier than its end date.
#pragma once

#include "platform/foundation/NSDate.h"
#include "widgetdata/FourCirclesWidgetData.h"
#include "widgets/FastingCircleState.h"
#include "widgets/FastingViewState.h"

#include <cstdint>
#include <optional>
#include <string>

using OptionalSnapshot = std::optional<FourCirclesWidgetData>;

FastingSmallViewState fastingSmallViewState(const OptionalSnapshot& snapshot);
FastingBigViewState fastingBigViewState(const foundation::NSDate& entryDate, const OptionalSnapshot& snapshot);
// The relative day (or month and day) of `date`, ", " and its time of day; read in the zone of
// `storedOffsetHours` when that differs from the device zone's offset at `date`.
std::string fastTimeOfDayText(const foundation::NSDate& date, const foundation::NSDate& reference,
                              float storedOffsetHours);

FastingCircleState fastingLineState(const OptionalSnapshot& snapshot);
FastingCircleState fastingCircleState(const OptionalSnapshot& snapshot);
double fastingPercent(const OptionalSnapshot& snapshot);
std::string fastingLineDescribeText(const OptionalSnapshot& snapshot);
std::string fastingGoalHoursText(const OptionalSnapshot& snapshot);
// The words after a nutrient's share of energy: a blank and "of calories" (or "of energy" in kJ);
// the number and its percent sign come from `percentText`.
std::string percentOfEnergySuffix(const OptionalSnapshot& snapshot, NutrientType type);
// A whole percent with its sign where the app language writes it: "23%", Turkish "%23".
std::string percentText(int64_t percent);

std::string waterLeftValueText(const OptionalSnapshot& snapshot, bool shortUnit);
std::string waterConsumedValueText(const OptionalSnapshot& snapshot, bool shortUnit);
std::string waterDescribeText(const OptionalSnapshot& snapshot);
int64_t waterConsumedPercent(const OptionalSnapshot& snapshot);
// How far the water line or ring is filled: (goal - left) / goal, capped at 1 and not bounded
// below; 0 without a snapshot, without water data or with a goal of 0.
double waterFillFraction(const OptionalSnapshot& snapshot);
// The word over the amount drunk; in cups it agrees with the number of cups as shown.
std::string waterConsumedTitle(const OptionalSnapshot& snapshot);

// The abbreviated days-hours-minutes text from `from` to `to` in the app locale; empty when the
// formatter gives none. A text of one or two units has no blank a line may break at.
std::string fastingDurationText(const foundation::NSDate& from, const foundation::NSDate& to);
