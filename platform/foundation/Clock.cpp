#include "platform/foundation/Clock.h"

#include <chrono>
#include <mutex>

namespace foundation {

namespace {
std::mutex& clockMutex() {
    static std::mutex m;
    return m;
}
std::optional<NSDate>& fixedNow() {
    static std::optional<NSDate> d;
    return d;
}
}  // namespace

void Clock::setNow(std::optional<NSDate> date) {
    std::lock_guard lock(clockMutex());
    fixedNow() = date;
}

std::optional<NSDate> Clock::overriddenNow() {
    std::lock_guard lock(clockMutex());
    return fixedNow();
}

NSDate Clock::systemNow() {
    using namespace std::chrono;
    auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return NSDate::dateWithTimeIntervalSince1970(static_cast<double>(us) / 1e6);
}

NSDate NSDate::now() {
    if (auto fixed = Clock::overriddenNow()) return *fixed;
    return Clock::systemNow();
}

}  // namespace foundation
