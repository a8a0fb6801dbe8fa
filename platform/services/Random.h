#pragma once

#include <cstdint>
#include <random>

namespace patrol {

// The seeded random source: the same seed gives the same run.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) : m_engine(seed) {}
    void reseed(std::uint64_t seed) { m_engine.seed(seed); }
    // A float in [0, 1].
    float value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(m_engine); }
    // A float in [min, max].
    float range(float min, float max) { return min + (max - min) * value(); }
    // An integer in [min, max); min when the range is empty.
    int range(int min, int maxExclusive) {
        if (maxExclusive <= min) return min;
        return std::uniform_int_distribution<int>(min, maxExclusive - 1)(m_engine);
    }

private:
    std::mt19937_64 m_engine;
};

} // namespace patrol
