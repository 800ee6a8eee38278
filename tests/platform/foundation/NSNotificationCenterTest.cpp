#include "platform/foundation/NSNotificationCenter.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

using foundation::NSNotification;
using foundation::NSNotificationCenter;

TEST(NSNotificationCenter, DeliversByNameUntilRemoved) {
    auto& center = NSNotificationCenter::defaultCenter();
    std::vector<std::string> seen;
    auto a = center.addObserverForName("A", [&](const NSNotification& n) { seen.push_back("a:" + n.name); });
    auto b = center.addObserverForName("B", [&](const NSNotification& n) { seen.push_back("b:" + n.name); });
    NSNotificationCenter::Token self = 0;
    self = center.addObserverForName("A", [&](const NSNotification&) {
        seen.push_back("once");
        center.removeObserver(self);
    });
    center.postNotificationName("A");
    center.postNotificationName("A");
    center.postNotificationName("C");
    center.removeObserver(a);
    center.postNotificationName("A");
    center.postNotificationName("B");
    center.removeObserver(b);
    EXPECT_EQ(seen, (std::vector<std::string>{"a:A", "once", "a:A", "b:B"}));
}

// Observers belong to the environment they were added in: a test's environment neither sees the
// observers of the one around it nor leaves its own behind.
TEST(NSNotificationCenter, EachEnvironmentHasItsOwnObservers) {
    testsupport::ScopedEnvironment outer;
    std::vector<std::string> seen;
    const auto token = NSNotificationCenter::defaultCenter().addObserverForName(
        "A", [&](const NSNotification& n) { seen.push_back("outer:" + n.name); });
    {
        testsupport::ScopedEnvironment inner;
        NSNotificationCenter::defaultCenter().addObserverForName("A", [&](const NSNotification& n) { seen.push_back("inner:" + n.name); });
        NSNotificationCenter::defaultCenter().postNotificationName("A");
    }
    NSNotificationCenter::defaultCenter().postNotificationName("A");
    NSNotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(seen, (std::vector<std::string>{"inner:A", "outer:A"}));
}
