#include "platform/foundation/Clock.h"
#include "platform/foundation/NSDate.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

using foundation::Clock;
using foundation::NSDate;

TEST(NSDate, ISO8601RoundTrips) {
    struct Case { double since1970; const char* text; };
    const Case cases[] = {
        {1797227904.0, "2026-12-14T05:58:24Z"},
        {1797227904.5, "2026-12-14T05:58:24.5Z"},
        {1797227904.125, "2026-12-14T05:58:24.125Z"},
        {978307200.0, "2001-01-01T00:00:00Z"},
        {0.0, "1970-01-01T00:00:00Z"},
        {-86400.0, "1969-12-31T00:00:00Z"},
        {951782400.0, "2000-02-29T00:00:00Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const NSDate d = NSDate::dateWithTimeIntervalSince1970(c.since1970);
        EXPECT_EQ(d.iso8601(), c.text);
        auto back = NSDate::fromISO8601(c.text);
        ASSERT_TRUE(back);
        EXPECT_DOUBLE_EQ(back->timeIntervalSince1970(), c.since1970);
    }
    EXPECT_EQ(NSDate(0).timeIntervalSince1970(), 978307200.0);
}

TEST(NSDate, ISO8601OffsetsAndRejects) {
    const double utc = NSDate::fromISO8601("2026-12-14T05:58:24Z")->timeIntervalSince1970();
    EXPECT_EQ(NSDate::fromISO8601("2026-12-14T06:58:24+01:00")->timeIntervalSince1970(), utc);
    EXPECT_EQ(NSDate::fromISO8601("2026-12-14T00:28:24-0530")->timeIntervalSince1970(), utc);
    EXPECT_EQ(NSDate::fromISO8601("2026-12-14T05:58Z")->timeIntervalSince1970(), utc - 24);
    for (const char* bad : {"", "2026-12-14", "2026-12-14T05:58:24", "2026-02-30T00:00:00Z", "2026-13-01T00:00:00Z",
                            "2026-12-14T25:00:00Z", "2026-12-14T05:58:24Zjunk", "2026-12-14T05:58:24+1",
                            "today"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(NSDate::fromISO8601(bad));
    }
}

TEST(NSDate, ClockOverrideFixesNow) {
    testsupport::ScopedEnvironment environment;
    const NSDate fixed = *NSDate::fromISO8601("2026-12-14T05:58:24Z");
    Clock::setNow(fixed);
    EXPECT_EQ(NSDate::now(), fixed);
    EXPECT_EQ(NSDate::dateWithTimeIntervalSinceNow(60).timeIntervalSinceDate(fixed), 60);
    Clock::setNow(std::nullopt);
    EXPECT_GT(NSDate::now(), fixed.dateByAddingTimeInterval(-10 * 365 * 86400.0));
    EXPECT_NE(NSDate::now(), fixed);
}

TEST(NSDate, DescriptionIsThePlatformForm) {
    EXPECT_EQ(NSDate::fromISO8601("2026-12-14T05:58:24.7Z")->description(), "2026-12-14 05:58:24 +0000");
}
