// Damaged copies of a small, well-formed input for the readers of outside input: each copy has one
// to three changes (bit flips, truncations, splices of the input into itself, repeated runs and
// deleted runs). The same seed value always gives the same copies, on every machine, so a failure
// names the case that reproduces it. Plain functions; any thread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

namespace detail {

// A small fixed-sequence generator (xorshift64*): the standard library's distributions may differ
// between library versions, and the cases must not.
class MutationRandom {
public:
    explicit MutationRandom(uint32_t seed) : state_(0x9E3779B97F4A7C15ull ^ (uint64_t{seed} * 0xD1B54A32D192ED03ull)) {
        if (state_ == 0) state_ = 1;
    }
    uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    // A value in [0, n); 0 when n is 0.
    size_t below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(next() % n); }

private:
    uint64_t state_;
};

// Bytes that readers treat specially: structure, quoting, escapes, the ends of UTF-8.
inline constexpr unsigned char kInterestingBytes[] = {0x00, 0x0A, 0x22, 0x25, 0x27, 0x28, 0x29, 0x2C, 0x2E, 0x30,
                                                      0x3A, 0x3C, 0x3E, 0x5B, 0x5C, 0x5D, 0x7B, 0x7D, 0x7F, 0x80,
                                                      0xBF, 0xC0, 0xED, 0xEF, 0xF4, 0xF8, 0xFF};

inline void mutateOnce(std::string& text, const std::string& seed, MutationRandom& random) {
    const size_t size = text.size();
    switch (random.below(7)) {
    case 0:  // bit flips
        if (size == 0) break;
        for (size_t n = 1 + random.below(4); n > 0; --n)
            text[random.below(size)] ^= static_cast<char>(1u << random.below(8));
        break;
    case 1:  // truncation
        text.resize(random.below(size + 1));
        break;
    case 2: {  // splice: a run of the seed over or into the text
        if (seed.empty()) break;
        const size_t from = random.below(seed.size());
        const size_t length = 1 + random.below(std::min<size_t>(seed.size() - from, 64));
        const size_t at = random.below(size + 1);
        if (random.below(2) == 0) {
            text.insert(at, seed, from, length);
        } else {
            text.replace(at, std::min(length, size - at), seed, from, length);
        }
        break;
    }
    case 3: {  // a run repeated, a few times or many (deep nesting, long numbers, long texts)
        if (size == 0) break;
        const size_t from = random.below(size);
        const size_t length = 1 + random.below(std::min<size_t>(size - from, 8));
        const size_t times = random.below(4) == 0 ? 100 + random.below(5000) : 1 + random.below(8);
        std::string run;
        run.reserve(length * times);
        for (size_t i = 0; i < times; ++i) run.append(text, from, length);
        text.insert(from, run);
        break;
    }
    case 4: {  // a run deleted
        if (size == 0) break;
        const size_t from = random.below(size);
        text.erase(from, 1 + random.below(std::min<size_t>(size - from, 32)));
        break;
    }
    case 5:  // one byte set to a byte that readers look for
        if (size == 0) break;
        text[random.below(size)] = static_cast<char>(kInterestingBytes[random.below(sizeof kInterestingBytes)]);
        break;
    default:  // one byte inserted, likewise
        text.insert(text.begin() + static_cast<std::ptrdiff_t>(random.below(size + 1)),
                    static_cast<char>(kInterestingBytes[random.below(sizeof kInterestingBytes)]));
        break;
    }
}

}  // namespace detail

// `count` damaged copies of `seed`, the same ones for the same `seedValue`.
inline std::vector<std::string> mutations(const std::string& seed, uint32_t seedValue, size_t count) {
    detail::MutationRandom random(seedValue);
    std::vector<std::string> cases;
    cases.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        std::string text = seed;
        for (size_t changes = 1 + random.below(3); changes > 0; --changes) detail::mutateOnce(text, seed, random);
        cases.push_back(std::move(text));
    }
    return cases;
}

}  // namespace testsupport
