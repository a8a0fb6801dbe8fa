#pragma once

#include <cstdint>
#include <limits>
#include <random>

namespace patrol {

// The seeded random source: the same seed gives the same run, on every platform. The engine's
// numbers are fixed by the standard, but its distributions are not (libstdc++ and libc++ map the
// same numbers to different ranges), so the mapping to ranges is our own arithmetic.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) : m_engine(seed) {}
    void reseed(std::uint64_t seed) { m_engine.seed(seed); }
    // A float in [0, 1]: the top 24 bits of a number, the most a float holds exactly, over their
    // largest value.
    float value() { return static_cast<float>(m_engine() >> 40) / static_cast<float>((1u << 24) - 1); }
    // A float in [min, max].
    float range(float min, float max) { return min + (max - min) * value(); }
    // An integer in [min, max); min when the range is empty. Each is equally likely: numbers past
    // the last whole multiple of the span are drawn again.
    int range(int min, int maxExclusive) {
        if (maxExclusive <= min) return min;
        const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
        const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() / span * span;
        std::uint64_t number = m_engine();
        while (number >= limit) number = m_engine();
        return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(number % span));
    }

private:
    std::mt19937_64 m_engine;
};

} // namespace patrol
