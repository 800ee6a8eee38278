/*
 * Exercises a rounding helper that formats and parses numbers through one number formatter, whose
 * settings each call changes and leaves in place. Scripted step sequences, each run on a fresh
 * helper, check how earlier calls shape later output. Further tests cover the point separator
 * under another locale, strict parsing, and that a swapped-in formatter is the object mutated.
 */
#include "store/Rounding.h"

#include <gtest/gtest.h>

#include <vector>

using foundation::NSLocale;
using foundation::NSNumber;

namespace {

enum class Op { round, roundInt, roundTwoDigit, intMin, fractionMax, string };

struct Step {
    Op op;
    double value;
    long digits;  // for intMin and fractionMax
    const char* text;
};

// Wraps the step's double as a number, then dispatches to the helper call matching the step's
// operation.
std::string run(Rounding& r, const Step& s) {
    NSNumber n = NSNumber::withDouble(s.value);
    switch (s.op) {
        case Op::round: return r.round(n);
        case Op::roundInt: return r.roundInt(n);
        case Op::roundTwoDigit: return r.roundTwoDigit(n);
        case Op::intMin: return r.roundWithIntMinDigits(n, s.digits);
        case Op::fractionMax: return r.roundWithFractionMaxDigits(n, s.digits);
        case Op::string: return r.stringFromNumber(n);
    }
    return {};
}

void runSteps(Rounding& r, const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        // The step index locates the failing step inside its sequence.
        EXPECT_EQ(run(r, steps[i]), steps[i].text) << "step " << i;
    }
}

}  // namespace

// Each call changes one setting and the change outlives the call.
TEST(Rounding, SettingsPersistBetweenCalls) {
    struct Sequence { const char* name; std::vector<Step> steps; };
    // After roundInt, round still prints 3. fractionMax after roundTwoDigit prints 02.6 because
    // the two-integer-digit minimum remains, and only round resets it. 5.25 prints 05.2 because
    // two integer digits and one fraction digit apply, rounded half to even.
    const std::vector<Sequence> sequences = {
        {"fresh formatter", {
            {Op::round, 2.56, 0, "2.6"},
            {Op::round, 2, 0, "2"},
            {Op::round, 0.04, 0, "0"},
            {Op::round, 0.25, 0, "0.2"},       // half to even, the platform's default rounding
            {Op::string, 12345.67, 0, "12345.7"},  // no grouping
        }},
        {"roundInt keeps dropping the fraction", {
            {Op::roundInt, 2.56, 0, "3"},
            {Op::round, 2.56, 0, "3"},
            {Op::roundTwoDigit, 4.4, 0, "04"},
            {Op::fractionMax, 2.56, 1, "02.6"},
            {Op::round, 2.56, 0, "2.6"},
        }},
        {"two integer digits stay until round", {
            {Op::roundTwoDigit, 7, 0, "07"},
            {Op::string, 5.25, 0, "05.2"},
            {Op::fractionMax, 3.14159, 3, "03.142"},
            {Op::round, 7, 0, "7"},
            {Op::intMin, 3, 3, "003"},
            {Op::string, 1234, 0, "1234"},
        }},
    };
    for (const auto& seq : sequences) {
        SCOPED_TRACE(seq.name);
        // A new helper for each sequence keeps settings from one sequence out of the next.
        Rounding r;
        runSteps(r, seq.steps);
    }
}

TEST(Rounding, DecimalSeparatorIsAPointInEveryLocale) {
    Rounding r;
    // A German locale would normally use a comma, yet both formatting and parsing here use a
    // point.
    r.formatter()->setLocale(NSLocale::localeWithLocaleIdentifier("de"));
    EXPECT_EQ(r.round(NSNumber::withDouble(2.56)), "2.6");
    EXPECT_DOUBLE_EQ(r.numberFromString("2.5").doubleValue(), 2.5);
}

TEST(Rounding, ParsesOnlyWholeNumbers) {
    Rounding r;
    struct Case { const char* text; bool parses; double value; };
    // Trailing text such as a unit, or empty input, yields an empty number rather than a partial
    // value.
    const Case cases[] = {
        {"2.5", true, 2.5}, {"40", true, 40}, {"-3.25", true, -3.25},
        {"abc", false, 0}, {"", false, 0}, {"2.5 kg", false, 0},
    };
    for (const auto& c : cases) {
        NSNumber n = r.numberFromString(c.text);
        EXPECT_EQ(n.has_value(), c.parses) << c.text;
        if (c.parses) {
            EXPECT_DOUBLE_EQ(n.doubleValue(), c.value) << c.text;
        }
    }
    EXPECT_EQ(r.round(NSNumber()), "");
}

// The formatter is held by reference: a formatter swapped in is the one that the calls change.
TEST(Rounding, SharesItsFormatter) {
    Rounding r;
    auto other = std::make_shared<foundation::NSNumberFormatter>();
    // The point is set explicitly, so only the integer-digit change is observed.
    other->setDecimalSeparator(".");
    r.setFormatter(other);
    EXPECT_EQ(r.roundTwoDigit(NSNumber::withInteger(3)), "03");
    // The two-digit minimum set by roundTwoDigit shows up on the caller's own formatter object.
    EXPECT_EQ(other->minimumIntegerDigits(), 2);
    EXPECT_EQ(r.formatter(), other);
}
