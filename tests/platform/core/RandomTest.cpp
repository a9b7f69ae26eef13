// The seeded random source.
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Random.h"

namespace lr::test {
namespace {

// Checks that the random source repeats for a seed and keeps to its bounds. The generator is
// shared through static calls, so each test seeds it first to get a fixed sequence.
TEST(RandomTest, TheSameSeedGivesTheSameDraws) {
    auto draws = [](uint32_t seed) {
        Random::Seed(seed);
        std::vector<float> out;
        // Alternates whole and real draws, so both overloads must repeat together.
        for (int i = 0; i < 50; ++i) out.push_back(i % 2 ? Random::Range(0.0f, 10.0f) : float(Random::Range(0, 100)));
        return out;
    };
    EXPECT_EQ(draws(7), draws(7));
    EXPECT_NE(draws(7), draws(8));
}

TEST(RandomTest, WholeNumbersExcludeTheUpperBoundAndCoverTheRest) {
    Random::Seed(3);
    std::array<int, 18> seen{};  // the speed ramp's range: 12..29
    for (int i = 0; i < 20000; ++i) {
        int draw = Random::Range(12, 30);
        ASSERT_GE(draw, 12);
        ASSERT_LT(draw, 30);
        // Draws 12 to 29 map to slots 0 to 17.
        ++seen[static_cast<size_t>(draw - 12)];
    }
    for (int count : seen) EXPECT_GT(count, 900);  // about 1111 each; a bias would starve some
    // An empty or reversed range yields the lower bound.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
    EXPECT_EQ(Random::Range(-3, -2), -3);
}

TEST(RandomTest, RealsStayWithinBothBounds) {
    Random::Seed(11);
    double sum = 0;
    for (int i = 0; i < 20000; ++i) {
        float draw = Random::Range(-1.5f, 2.5f);
        ASSERT_GE(draw, -1.5f);
        // Unlike whole numbers, reals may equal the upper bound.
        ASSERT_LE(draw, 2.5f);
        sum += draw;
    }
    // The midpoint of -1.5 and 2.5 is 0.5.
    EXPECT_NEAR(sum / 20000, 0.5, 0.05);
    EXPECT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
}

}  // namespace
}  // namespace lr::test
