#include "platform/foundation/NSNumber.h"

#include <gtest/gtest.h>

#include <limits>

using foundation::NSNumber;

TEST(NSNumber, AbsentReadsAsZero) {
    NSNumber n;
    EXPECT_FALSE(n.has_value());
    EXPECT_EQ(n.doubleValue(), 0.0);
    EXPECT_EQ(n.integerValue(), 0);
    EXPECT_FALSE(n.boolValue());
    EXPECT_EQ(n.stringValue(), "");
}

TEST(NSNumber, ConversionsFollowThePlatform) {
    struct Case { NSNumber n; double d; int64_t i; bool b; const char* text; };
    const Case cases[] = {
        {NSNumber::withInteger(5), 5.0, 5, true, "5"},
        {NSNumber::withInteger(-7), -7.0, -7, true, "-7"},
        {NSNumber::withDouble(2.75), 2.75, 2, true, "2.75"},
        {NSNumber::withDouble(-2.75), -2.75, -2, true, "-2.75"},
        {NSNumber::withDouble(0.25), 0.25, 0, true, "0.25"},
        {NSNumber::withDouble(250.0), 250.0, 250, true, "250"},
        {NSNumber::withBool(true), 1.0, 1, true, "1"},
        {NSNumber::withBool(false), 0.0, 0, false, "0"},
        {NSNumber::withDouble(1e300), 1e300, std::numeric_limits<int64_t>::max(), true, "1e+300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.n.doubleValue(), c.d);
        EXPECT_EQ(c.n.integerValue(), c.i);
        EXPECT_EQ(c.n.boolValue(), c.b);
        EXPECT_EQ(c.n.stringValue(), c.text);
    }
}

TEST(NSNumber, FloatValueIsSinglePrecision) {
    EXPECT_EQ(NSNumber::withDouble(0.1).floatValue(), 0.1f);
    EXPECT_NE(static_cast<double>(NSNumber::withDouble(0.1).floatValue()), 0.1);
}
