// The plural category of a count, under one of the two rules the app knows: the simple rule
// (one for counts in (0, 1], many otherwise) and the Russian/Polish rule (one, few, many by the
// last digits; any fraction is few). Pure functions; any thread.
#pragma once

enum class PluralCategory : int { one = 0, few = 1, many = 2 };

PluralCategory pluralCategory(bool simple, double x);
