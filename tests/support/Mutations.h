// Damaged variants of a good input, for robustness loops over the readers: every reader must
// survive them without a crash, a sanitizer report or a result out of proportion to its input.
// The variants depend only on the seed text and the seed value, so a failure names a case that
// the next run repeats exactly. Each variant applies one to four of: a bit flip, a byte set to a
// boundary value, a truncation, a deleted range, a repeated range, a splice of another part of the
// input, inserted bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A small generator of our own: the standard distributions may differ between libraries, and a
// case must read the same everywhere.
class MutationRandom {
public:
    explicit MutationRandom(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A number in [0, n); 0 when n is 0.
    size_t below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(next() % n); }

private:
    uint64_t state_;
};

inline void mutateOnce(std::string& s, MutationRandom& r) {
    static const unsigned char kBoundaryBytes[] = {0x00, 0x01, 0x0F, 0x10, 0x1F, 0x20, 0x7F,
                                                   0x80, 0xBF, 0xC0, 0xDF, 0xEF, 0xFE, 0xFF};
    // A range of at most a quarter of the text (at least one byte).
    auto span = [&](size_t at) { return 1 + r.below(std::max<size_t>(1, (s.size() - at) / 4 + 1)); };
    switch (r.below(8)) {
    case 0:  // one bit flipped
        if (!s.empty()) s[r.below(s.size())] ^= static_cast<char>(1u << r.below(8));
        return;
    case 1:  // one byte set to a value that readers treat specially
        if (!s.empty()) s[r.below(s.size())] = static_cast<char>(kBoundaryBytes[r.below(sizeof kBoundaryBytes)]);
        return;
    case 2:  // truncated
        s.resize(r.below(s.size() + 1));
        return;
    case 3: {  // a range deleted
        if (s.empty()) return;
        const size_t at = r.below(s.size());
        s.erase(at, span(at));
        return;
    }
    case 4: {  // a range repeated in place, up to a few times
        if (s.empty()) return;
        const size_t at = r.below(s.size());
        const std::string piece = s.substr(at, span(at));
        const size_t times = 1 + r.below(4);
        for (size_t k = 0; k < times; ++k) s.insert(at, piece);
        return;
    }
    case 5: {  // another part of the text spliced in over a position
        if (s.empty()) return;
        const size_t from = r.below(s.size());
        const std::string piece = s.substr(from, span(from));
        const size_t to = r.below(s.size());
        s.replace(to, std::min(piece.size(), s.size() - to), piece);
        return;
    }
    case 6: {  // another part of the text inserted
        if (s.empty()) return;
        const size_t from = r.below(s.size());
        const std::string piece = s.substr(from, span(from));
        s.insert(r.below(s.size() + 1), piece);
        return;
    }
    default: {  // a few random bytes inserted
        const size_t n = 1 + r.below(4);
        std::string bytes;
        for (size_t k = 0; k < n; ++k) bytes += static_cast<char>(r.below(256));
        s.insert(r.below(s.size() + 1), bytes);
        return;
    }
    }
}

// `count` variants of `seed`, the same for the same seed value.
inline std::vector<std::string> mutations(const std::string& seed, uint32_t seedValue, size_t count) {
    MutationRandom r(seedValue);
    std::vector<std::string> out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        std::string s = seed;
        const size_t steps = 1 + r.below(4);
        for (size_t k = 0; k < steps; ++k) mutateOnce(s, r);
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace testsupport
