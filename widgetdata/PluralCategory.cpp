#include "widgetdata/PluralCategory.h"

#include <cmath>

PluralCategory pluralCategory(PluralRule rule, double x) {
    if (rule == PluralRule::simple) {
        return x > 0.0 && x <= 1.0 ? PluralCategory::one : PluralCategory::many;
    }
    // NaN and the infinities have no whole value; they count as fractions.
    if (!std::isfinite(x) || x - std::trunc(x) != 0.0) return PluralCategory::few;
    // fmod is exact for whole doubles and keeps the sign, so huge counts need no conversion.
    const double last2 = std::fmod(x, 100.0);
    const double last = std::fmod(x, 10.0);
    if (last2 >= 11.0 && last2 <= 19.0) return PluralCategory::many;
    // Russian says "21 ломтик" like "1 ломтик"; Polish keeps the singular for 1 alone ("21 plastrów").
    if (rule == PluralRule::russian ? last == 1.0 : x == 1.0) return PluralCategory::one;
    if (last >= 2.0 && last <= 4.0) return PluralCategory::few;
    return PluralCategory::many;
}

PluralCategory pluralCategory(bool simple, double x) {
    return pluralCategory(simple ? PluralRule::simple : PluralRule::russian, x);
}
