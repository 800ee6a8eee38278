// Binary property lists made by hand, object by object, for readers' tests: what a writer of the
// platform would make, or a damaged variant no writer makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A binary property list from its objects (each already encoded, with one-byte references); the
// first object is the top. Offsets take one byte while they fit in one, else two.
inline std::string binaryPlist(const std::vector<std::string>& objects) {
    std::string out = "bplist00";
    std::vector<size_t> offsets;
    for (const auto& o : objects) {
        offsets.push_back(out.size());
        out += o;
    }
    const size_t offsetSize = out.size() <= 0xFF ? 1 : 2;
    const size_t tableOffset = out.size();
    for (size_t off : offsets) {
        if (offsetSize == 2) out += static_cast<char>(off >> 8);
        out += static_cast<char>(off);
    }
    auto be8 = [](uint64_t v) {
        std::string b(8, '\0');
        for (int i = 7; i >= 0; --i, v >>= 8) b[static_cast<size_t>(i)] = static_cast<char>(v & 0xFF);
        return b;
    };
    std::string trailer(6, '\0');
    trailer += static_cast<char>(offsetSize);
    trailer += '\x01';  // reference size
    return out + trailer + be8(objects.size()) + be8(0) + be8(tableOffset);
}

// The marker of an object of `kind` (the high nibble) holding `n` items or bytes.
inline std::string marker(unsigned kind, size_t n) {
    std::string out;
    if (n < 15) return std::string(1, static_cast<char>(kind << 4 | n));
    out += static_cast<char>(kind << 4 | 0x0F);
    if (n <= 0xFF) return out + '\x10' + static_cast<char>(n);
    return out + '\x11' + static_cast<char>(n >> 8) + static_cast<char>(n & 0xFF);
}

}  // namespace testsupport
