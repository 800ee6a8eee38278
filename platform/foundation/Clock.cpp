/*
 * Keeps an optional fixed present in the environment; NSDate::now returns it when set and the
 * system clock otherwise.
 */
#include "platform/foundation/Clock.h"

#include "platform/foundation/Environment.h"

#include <chrono>

namespace foundation {

void Clock::setNow(std::optional<NSDate> date) { Environment::current().setFixedNow(date); }

std::optional<NSDate> Clock::overriddenNow() { return Environment::current().fixedNow(); }

NSDate Clock::systemNow() {
    using namespace std::chrono;
    // Whole microseconds keep sub-second precision: 1500000 us divided by 1e6 gives 1.5 seconds.
    auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return NSDate::dateWithTimeIntervalSince1970(static_cast<double>(us) / 1e6);
}

NSDate NSDate::now() {
    if (auto fixed = Environment::current().fixedNow()) return *fixed;
    return Clock::systemNow();
}

}  // namespace foundation
