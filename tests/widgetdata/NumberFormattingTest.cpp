/*
 * Checks three number formatters: the plural category picked for a count under each rule, the text
 * FractionFormatter builds with fraction glyphs from its table, and the rounding of metric
 * quantities by FormattingHelper. Each test walks a table of inputs and expected outputs, so a new
 * edge case is one more row.
 */
#include "widgetdata/FormattingHelper.h"
#include "widgetdata/FractionFormatter.h"
#include "widgetdata/PluralCategory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// With false as the rule, a count ending in 1 is one unless it ends in 11 (111 is many). Endings 2
// to 4 are few, and the rest are many, including 0 and every negative. Any non-whole value, NaN
// and infinity land in few.
TEST(PluralCategory, RussianPolishRule) {
    struct Case { double x; PluralCategory expected; };
    const Case cases[] = {
        {1, PluralCategory::one},    {21, PluralCategory::one},   {101, PluralCategory::one},
        {2, PluralCategory::few},    {3, PluralCategory::few},    {4, PluralCategory::few},
        {22, PluralCategory::few},   {1.5, PluralCategory::few},  {0.5, PluralCategory::few},
        {5, PluralCategory::many},   {11, PluralCategory::many},  {12, PluralCategory::many},
        {14, PluralCategory::many},  {19, PluralCategory::many},  {111, PluralCategory::many},
        {0, PluralCategory::many},   {-1, PluralCategory::many},  {-2, PluralCategory::many},
        {1e20 + 0, PluralCategory::many},
        {std::nan(""), PluralCategory::few},
        {std::numeric_limits<double>::infinity(), PluralCategory::few},
    };
    for (const Case& c : cases) EXPECT_EQ(pluralCategory(false, c.x), c.expected) << c.x;
}

// Here only 1 itself is one, so 21, 31 and 1001 drop to many. Endings 2 to 4 outside 12 to 14,
// such as 22 and 104, stay few.
TEST(PluralCategory, PolishRule) {
    struct Case { double x; PluralCategory expected; };
    const Case cases[] = {
        {1, PluralCategory::one},    {21, PluralCategory::many},  {31, PluralCategory::many},
        {101, PluralCategory::many}, {1001, PluralCategory::many}, {2, PluralCategory::few},
        {4, PluralCategory::few},    {22, PluralCategory::few},   {104, PluralCategory::few},
        {1.5, PluralCategory::few},  {0.5, PluralCategory::few},  {5, PluralCategory::many},
        {12, PluralCategory::many},  {14, PluralCategory::many},  {112, PluralCategory::many},
        {0, PluralCategory::many},   {-1, PluralCategory::many},  {std::nan(""), PluralCategory::few},
    };
    for (const Case& c : cases) EXPECT_EQ(pluralCategory(PluralRule::polish, c.x), c.expected) << c.x;
    // The Russian rule stays as it was: 21 is one there.
    EXPECT_EQ(pluralCategory(PluralRule::russian, 21), PluralCategory::one);
}

// Under this rule only the listed 0.5 and 1 give one; zero, negatives, values above 1 and NaN are
// many.
TEST(PluralCategory, SimpleRule) {
    struct Case { double x; PluralCategory expected; };
    const Case cases[] = {
        {0.5, PluralCategory::one},  {1, PluralCategory::one},    {0, PluralCategory::many},
        {1.01, PluralCategory::many}, {2, PluralCategory::many},  {-0.5, PluralCategory::many},
        {std::nan(""), PluralCategory::many},
    };
    for (const Case& c : cases) EXPECT_EQ(pluralCategory(true, c.x), c.expected) << c.x;
}

// Both row.lower and row.upper match inclusively. std::nextafter steps one double outside each
// bound, toward 0 below and toward 1 above, and that value must not take the glyph. A whole part
// comes first, then a space, so 2 plus a row's middle gives "2 " followed by the glyph.
TEST(FractionFormatter, EveryRowAndItsBounds) {
    // Both bounds of each row are inside; the doubles just outside them are not.
    for (const auto& row : FractionFormatter::table()) {
        EXPECT_EQ(FractionFormatter::format(row.lower), row.replacement) << row.lower;
        EXPECT_EQ(FractionFormatter::format(row.upper), row.replacement) << row.upper;
        const double middle = (row.lower + row.upper) / 2;
        EXPECT_EQ(FractionFormatter::format(2 + middle), "2 " + row.replacement) << middle;
        EXPECT_NE(FractionFormatter::format(std::nextafter(row.lower, 0.0)), row.replacement) << row.lower;
        EXPECT_NE(FractionFormatter::format(std::nextafter(row.upper, 1.0)), row.replacement) << row.upper;
    }
    EXPECT_EQ(FractionFormatter::table().size(), 12u);
}

// Near a bound the last double decides: 0.13449999999999998 still takes a glyph, but 0.1345 falls
// back to two fraction digits, "0.13". Negative non-whole values stay decimal (-1.5 gives "-1.5").
// 1000.5 keeps "1000" ungrouped before its glyph, while decimal fallbacks group thousands, as in
// "1,000.2".
TEST(FractionFormatter, TextsOfQuantities) {
    struct Case { double x; const char* text; };
    const Case cases[] = {
        {2, "2"},           {0, "0"},           {-3, "-3"},          {0.5, "\u00BD"},
        {1.5, "1 \u00BD"},  {0.33, "\u2153"},   {0.66, "\u2154"},    {2.125, "2 \u215B"},
        {0.125, "\u215B"},  {0.375, "\u215C"},  {0.625, "\u215D"},   {0.875, "\u215E"},
        {0.25, "\u00BC"},   {0.75, "\u00BE"},   {0.4, "\u2156"},     {0.6, "\u2157"},
        {0.8, "\u2158"},    {0.13449999999999998, "\u215B"},         {0.1345, "0.13"},
        {0.38449999999999995, "\u215C"},        {0.3845, "0.38"},    {0.6345, "0.63"},
        {0.8845, "0.88"},   {0.2, "0.2"},       {-1.5, "-1.5"},      {0.05, "0.05"},
        {0.123, "0.12"},    {1000.5, "1000 \u00BD"}, {-1000.5, "-1,000.5"}, {1000.2, "1,000.2"},
        {12.99, "12.99"},
    };
    for (const Case& c : cases) EXPECT_EQ(FractionFormatter::format(c.x), c.text) << c.x;
}

TEST(FormattingHelper, MetricQuantities) {
    struct Case { double x; const char* text; };
    const Case cases[] = {
        {30, "30"},     {30.04, "30"},  {30.5, "30"},  {31.5, "32"},  {45.6, "46"},
        {0.04, "0"},    {12.25, "12.2"}, {29.96, "30"}, {29.94, "29.9"}, {0.5, "0.5"},
        {1234.4, "1234"}, {-2.25, "-2.2"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormattingHelper::metricQuantityString(c.x), c.text) << c.x;
}
