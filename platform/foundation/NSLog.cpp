#include "platform/foundation/NSLog.h"

#include "platform/foundation/TextEncoding.h"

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

// Each entry is one printable line, as the log's readers (and the README) expect: the platform's
// descriptions span lines ("{\n    key = value;\n}"), so a line break and the indentation after
// it become one space (none at the end); what else cannot be shown is escaped.
std::string oneLine(const std::string& text) {
    std::string joined;
    joined.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '\n' && text[i] != '\r') {
            joined += text[i++];
            continue;
        }
        while (i < text.size() && (text[i] == '\n' || text[i] == '\r' || text[i] == ' ' || text[i] == '\t')) ++i;
        if (i < text.size()) joined += ' ';
    }
    return printableText(joined);
}

}  // namespace

void NSLogLine(std::string line) {
    line = oneLine(line);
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
