#include "platform/foundation/NSNotificationCenter.h"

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
