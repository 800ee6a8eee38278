// The exception of the object-store layer, as the platform raises it: a name and a reason. It is
// thrown only where the platform raises and the system guards for it: a predicate format that
// does not parse, and a fetch whose predicate or sort key names a key path that the entity does not
// have (the fetch core catches it and answers an empty list). Any thread.
#pragma once

#include <stdexcept>
#include <string>

namespace coredata {

inline constexpr const char* NSInvalidArgumentException = "NSInvalidArgumentException";

class NSException : public std::runtime_error {
public:
    NSException(std::string name, std::string reason)
        : std::runtime_error(name + ": " + reason), name_(std::move(name)), reason_(std::move(reason)) {}

    const std::string& name() const { return name_; }
    const std::string& reason() const { return reason_; }

private:
    std::string name_;
    std::string reason_;
};

}  // namespace coredata
