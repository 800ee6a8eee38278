#include "platform/foundation/NSLog.h"

#include <cstdio>
#include <mutex>

namespace foundation {

namespace {
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
LogCapture*& currentCapture() {
    static LogCapture* c = nullptr;
    return c;
}
}  // namespace

void NSLogLine(std::string line) {
    std::lock_guard lock(logMutex());
    if (LogCapture* capture = currentCapture()) {
        capture->lines_.push_back(std::move(line));
        return;
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

LogCapture::LogCapture() {
    std::lock_guard lock(logMutex());
    previous_ = currentCapture();
    currentCapture() = this;
}

LogCapture::~LogCapture() {
    std::lock_guard lock(logMutex());
    // Captures end in reverse order of their start; tolerate an out-of-order end.
    if (currentCapture() == this) currentCapture() = previous_;
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(logMutex());
    return lines_;
}

void LogCapture::clear() {
    std::lock_guard lock(logMutex());
    lines_.clear();
}

}  // namespace foundation
