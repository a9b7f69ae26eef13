#pragma once
// The process's one source of random draws, seedable so a run can be replayed.

#include <cstdint>
#include <random>

namespace lr {

class Random {
public:
    static void Seed(uint32_t seed);
    // A whole number in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // A real number in [minInclusive, maxInclusive]; both bounds can come up.
    static float Range(float minInclusive, float maxInclusive);
    // A real number in [0, 1].
    static float Value() { return Range(0.0f, 1.0f); }

private:
    static std::mt19937 generator;
};

}  // namespace lr
