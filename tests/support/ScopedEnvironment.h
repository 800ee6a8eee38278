// The one way a test changes the process's environment (the clock, the zone, the languages, the
// main bundle, the container, the lookups, the settings of every layer): on construction a copy of
// the current environment becomes current, and on destruction the previous one is put back, so
// whatever the test changed through the platform's setters ends with it. Use it as a member of the
// test's fixture or as a local at the top of the test.
#pragma once

#include "platform/foundation/Environment.h"

#include <utility>

namespace testsupport {

class ScopedEnvironment {
public:
    ScopedEnvironment() : previous_(foundation::Environment::install(foundation::Environment::current())) {}
    ~ScopedEnvironment() { foundation::Environment::install(std::move(previous_)); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // The environment this test runs in (the current one).
    foundation::Environment& operator*() const { return foundation::Environment::current(); }
    foundation::Environment* operator->() const { return &foundation::Environment::current(); }

private:
    foundation::Environment previous_;
};

}  // namespace testsupport
