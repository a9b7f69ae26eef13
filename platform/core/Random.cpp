#include "platform/core/Random.h"

namespace lr {

std::mt19937 Random::generator{1};

void Random::Seed(uint32_t seed) { generator.seed(seed); }

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Rejection sampling on the raw 32-bit output keeps the draw uniform and the same on every standard library
    // (the standard distributions are not specified bit for bit).
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t draw;
    do {
        draw = generator();
    } while (draw >= limit);
    return static_cast<int>(minInclusive + static_cast<int64_t>(draw % span));
}

float Random::Range(float minInclusive, float maxInclusive) {
    // 24 random bits over 2^24 - 1 steps: 0 and 1 are both reachable, so are both bounds.
    constexpr uint32_t kSteps = (1u << 24) - 1;
    const float unit = static_cast<float>(generator() >> 8) / static_cast<float>(kSteps);
    if (unit >= 1.0f) return maxInclusive;  // exactly, whatever the rounding of the sum below
    return minInclusive + (maxInclusive - minInclusive) * unit;
}

}  // namespace lr
