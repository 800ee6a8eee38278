// Universally unique identifiers: the random (version 4) kind, in the platform's upper-case text
// form "E621E1F8-C36C-495A-93FC-0C247A3E6E5F". The one generator of the process, for store
// identifiers and catalogue entries alike. Values are plain; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

class NSUUID {
public:
    // A new random identifier.
    static NSUUID UUID();
    // The identifier of these 16 bytes (as stores and archives keep it); nothing for another length.
    static std::optional<NSUUID> fromBytes(const uint8_t* bytes, size_t size);
    // The identifier that a text of the form 8-4-4-4-12 hexadecimal digits (either case) names;
    // nothing for any other text.
    static std::optional<NSUUID> fromString(std::string_view text);

    std::string UUIDString() const;
    const std::array<uint8_t, 16>& bytes() const { return bytes_; }

private:
    std::array<uint8_t, 16> bytes_{};
};

}  // namespace foundation
