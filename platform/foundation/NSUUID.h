// Universally unique identifiers: the random (version 4) kind, in the platform's upper-case text
// form "E621E1F8-C36C-495A-93FC-0C247A3E6E5F". The one generator of the process, for store
// identifiers and catalogue entries alike. Values are plain; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace foundation {

class NSUUID {
public:
    // A new random identifier.
    static NSUUID UUID();

    std::string UUIDString() const;
    const std::array<uint8_t, 16>& bytes() const { return bytes_; }

private:
    std::array<uint8_t, 16> bytes_{};
};

}  // namespace foundation
