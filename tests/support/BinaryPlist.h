// Binary property lists made by hand, object by object, for readers' tests: what a writer of the
// platform would make, or a damaged variant no writer makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A binary property list from its objects (each already encoded, with references of `refSize`
// bytes); the first object is the top. Offsets take the fewest bytes that hold the largest, as the
// platform's writer makes them: one, two, three or four.
inline std::string binaryPlist(const std::vector<std::string>& objects, size_t refSize = 1) {
    std::string out = "bplist00";
    std::vector<size_t> offsets;
    for (const auto& o : objects) {
        offsets.push_back(out.size());
        out += o;
    }
    size_t offsetSize = 1;
    while (offsetSize < 4 && (out.size() >> (8 * offsetSize)) != 0) ++offsetSize;
    const size_t tableOffset = out.size();
    for (size_t off : offsets) {
        for (size_t i = offsetSize; i-- > 0;) out += static_cast<char>(off >> (8 * i));
    }
    auto be8 = [](uint64_t v) {
        std::string b(8, '\0');
        for (int i = 7; i >= 0; --i, v >>= 8) b[static_cast<size_t>(i)] = static_cast<char>(v & 0xFF);
        return b;
    };
    std::string trailer(6, '\0');
    trailer += static_cast<char>(offsetSize);
    trailer += static_cast<char>(refSize);
    return out + trailer + be8(objects.size()) + be8(0) + be8(tableOffset);
}

// The marker of an object of `kind` (the high nibble) holding `n` items or bytes.
inline std::string marker(unsigned kind, size_t n) {
    std::string out;
    if (n < 15) return std::string(1, static_cast<char>(kind << 4 | n));
    out += static_cast<char>(kind << 4 | 0x0F);
    if (n <= 0xFF) return out + '\x10' + static_cast<char>(n);
    if (n <= 0xFFFF) return out + '\x11' + static_cast<char>(n >> 8) + static_cast<char>(n & 0xFF);
    return out + '\x12' + static_cast<char>(n >> 24) + static_cast<char>(n >> 16 & 0xFF) +
           static_cast<char>(n >> 8 & 0xFF) + static_cast<char>(n & 0xFF);
}

}  // namespace testsupport
