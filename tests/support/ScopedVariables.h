// Process environment variables (getenv) changed for one test: each one set through it gets its
// previous value, or its absence, back when the scope ends, on every way out of the test.
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace testsupport {

class ScopedVariables {
public:
    ScopedVariables() = default;
    ScopedVariables(const ScopedVariables&) = delete;
    ScopedVariables& operator=(const ScopedVariables&) = delete;
    ~ScopedVariables() {
        for (const auto& [name, value] : previous_) put(name.c_str(), value);
    }

    // Sets `name` to `value`, or unsets it for nothing.
    void set(const char* name, const std::optional<std::string>& value) {
        if (!previous_.count(name)) {
            const char* now = std::getenv(name);
            previous_.emplace(name, now ? std::optional<std::string>(now) : std::nullopt);
        }
        put(name, value);
    }
    void set(const char* name, const char* value) {
        set(name, value ? std::optional<std::string>(value) : std::nullopt);
    }

private:
    static void put(const char* name, const std::optional<std::string>& value) {
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }

    std::map<std::string, std::optional<std::string>> previous_;
};

}  // namespace testsupport
