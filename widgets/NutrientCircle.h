// What every nutrient ring has in common: the one-circle widget's choice of ring
// (`OneCircleState`, from widgetdata/OneCircleChoices.h), a nutrient's per-meal shares as ring segments, the amount texts of the ring
// centres, and `nutrientCircle`, the one rule that builds a nutrient ring in a given size from the
// optional day snapshot (absent in placeholders). Pure functions of their arguments and the app
// language's texts.
#pragma once

#include "widgetdata/FourCirclesWidgetData.h"
#include "widgetdata/OneCircleChoices.h"
#include "widgets/JuskCircle.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class NutrientRingSize { small, medium, big };

// The contiguous ring segments of the meal shares; a share of 0 makes none and takes no id.
std::vector<CircleSegment> circleSegments(const NutrientData& data);

// The short amount of the small and medium rings: "%.0f" of the absolute amount, with the
// localized gram sign glued on for every nutrient but energy.
std::string nutrientValueText(NutrientType type, double amount);
// The amount with a blank and its unit (grams, or kcal, cal or kJ by the settings).
std::string nutrientValueWithUnitText(const WidgetSettings& settings, NutrientType type, double amount);

JuskCircle nutrientCircle(const std::optional<FourCirclesWidgetData>& data, NutrientType nutrient,
                          NutrientRingSize size);
