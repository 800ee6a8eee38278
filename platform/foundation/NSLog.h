// The log: one formatted line (stringWithFormat) on standard error, always one printable line
// (line breaks within an entry joined with spaces, control characters and invalid bytes escaped). While a LogCapture lives, lines
// go to it instead, so tests can read what was logged. Any thread.
#pragma once

#include "platform/foundation/NSString.h"

#include <string>
#include <string_view>
#include <vector>

namespace foundation {

void NSLogLine(std::string line);

template <typename... A>
    requires(std::constructible_from<FormatArg, A &&> && ...)
void NSLog(std::string_view format, A&&... args) {
    NSLogLine(stringWithFormat(format, std::vector<FormatArg>{FormatArg(std::forward<A>(args))...}));
}

// Collects every logged line of the process while it lives (the innermost capture wins).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    void clear();

private:
    friend void NSLogLine(std::string line);
    LogCapture* previous_;
    std::vector<std::string> lines_;
};

}  // namespace foundation
