// The plural category of a count, under one of the rules the app knows: the simple rule (one for
// counts in (0, 1], many otherwise), the Russian rule (one, few, many by the last digits: 1, 21,
// 101 are one) and the Polish rule (only 1 itself is one: 21 is many). Under both of the last two
// any fraction is few. Pure functions; any thread.
#pragma once

enum class PluralCategory : int { one = 0, few = 1, many = 2 };

enum class PluralRule { simple, russian, polish };

PluralCategory pluralCategory(PluralRule rule, double x);

// The simple rule when `simple` is set, else the Russian rule.
PluralCategory pluralCategory(bool simple, double x);
