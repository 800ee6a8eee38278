#include "platform/foundation/NSNumberFormatter.h"

#include <gtest/gtest.h>

#include <limits>

using foundation::NSLocale;
using foundation::NSNumber;
using foundation::NSNumberFormatter;

namespace {

NSNumberFormatter plain(int minFraction, int maxFraction, int minInteger, const char* locale = "en_US") {
    NSNumberFormatter f;
    f.setLocale(NSLocale::localeWithLocaleIdentifier(locale));
    f.setMinimumFractionDigits(minFraction);
    f.setMaximumFractionDigits(maxFraction);
    f.setMinimumIntegerDigits(minInteger);
    return f;
}

}  // namespace

TEST(NSNumberFormatter, DigitLimitsAndHalfEvenRounding) {
    struct Case { double value; int minF, maxF, minI; const char* locale; const char* text; };
    const Case cases[] = {
        {12.25, 0, 1, 1, "en_US", "12.2"},     // exact half, rounds to even
        {12.35, 0, 1, 1, "en_US", "12.4"},     // rounds the shortest decimal text of the double
        {30.5, 0, 0, 1, "en_US", "30"},
        {31.5, 0, 0, 1, "en_US", "32"},
        {45.6, 0, 0, 1, "en_US", "46"},
        {30.04, 0, 1, 1, "en_US", "30"},
        {0.04, 0, 1, 1, "en_US", "0"},
        {0.5, 0, 2, 0, "en_US", ".5"},         // no integer digit required
        {7, 0, 1, 2, "en_US", "07"},
        {2.5, 2, 2, 1, "en_US", "2.50"},
        {12.25, 0, 1, 1, "de", "12,2"},        // the locale's decimal separator
        {12345.5, 0, 1, 1, "en_US", "12345.5"}, // no grouping without the decimal style
        {-2.25, 0, 1, 1, "en_US", "-2.2"},
        {0.125, 0, 2, 1, "en_US", "0.12"},
    };
    for (const Case& c : cases) {
        NSNumberFormatter f = plain(c.minF, c.maxF, c.minI, c.locale);
        EXPECT_EQ(f.stringFromDouble(c.value), c.text) << c.value << " in " << c.locale;
    }
}

TEST(NSNumberFormatter, DecimalStyleGroupsWithTheLocaleCharacter) {
    struct Case { const char* locale; const char* text; };
    const Case cases[] = {{"en_US", "1,000.5"}, {"de", "1.000.5"}, {"fr", "1\u202f000.5"}};
    for (const Case& c : cases) {
        NSNumberFormatter f;
        f.setNumberStyle(NSNumberFormatter::Style::decimal);
        f.setLocale(NSLocale::localeWithLocaleIdentifier(c.locale));
        f.setDecimalSeparator(".");
        f.setMaximumFractionDigits(2);
        EXPECT_EQ(f.stringFromDouble(1000.5), c.text) << c.locale;
    }
}

TEST(NSNumberFormatter, RoundingModesAndIntegers) {
    NSNumberFormatter f = plain(0, 0, 1);
    f.setRoundingMode(NSNumberFormatter::RoundingMode::halfUp);
    EXPECT_EQ(f.stringFromDouble(30.5), "31");
    f.setRoundingMode(NSNumberFormatter::RoundingMode::floor);
    EXPECT_EQ(f.stringFromDouble(-0.5), "-1");
    EXPECT_EQ(f.stringFromNumber(NSNumber::withInteger(std::numeric_limits<int64_t>::max())), "9223372036854775807");
    EXPECT_EQ(f.stringFromNumber(NSNumber()), std::nullopt);
}

TEST(NSNumberFormatter, SettingsPersistAndClampEachOther) {
    NSNumberFormatter f = plain(0, 1, 1);
    f.setMinimumFractionDigits(3);
    EXPECT_EQ(f.maximumFractionDigits(), 3);
    f.setMaximumFractionDigits(0);
    EXPECT_EQ(f.minimumFractionDigits(), 0);
    EXPECT_EQ(f.stringFromDouble(2.56), "3");
    EXPECT_EQ(f.stringFromDouble(2.44), "2");
}

TEST(NSNumberFormatter, ParsesOnlyWholeNumbers) {
    NSNumberFormatter f = plain(0, 2, 1);
    EXPECT_EQ(f.numberFromString("12"), NSNumber::withInteger(12));
    EXPECT_DOUBLE_EQ(f.numberFromString("2.5").doubleValue(), 2.5);
    EXPECT_FALSE(f.numberFromString("2.5kg").has_value());
    EXPECT_FALSE(f.numberFromString("").has_value());
    EXPECT_FALSE(f.numberFromString("abc").has_value());
    NSNumberFormatter de = plain(0, 2, 1, "de");
    EXPECT_DOUBLE_EQ(de.numberFromString("2,5").doubleValue(), 2.5);
}
