// The land hides only what it really covers: whatever LandCulling leaves out must be behind the drawn land (the bent
// surface, straight between its corners) from every point of it.
#include "platform/render/LandCulling.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

namespace lr {
namespace {

LandView StrongBend() {
    LandView v;
    v.eye = {0.0f, 4.3f, 0.0f};
    v.pivotZ = 0.0f;
    v.drop = 0.005f;
    v.landY = -0.08f;
    v.halfWidth = 320.0f;
    v.nearZ = -60.0f;
    v.farZ = 320.0f;
    v.pieceLength = 9.5f;
    return v;
}

struct BoxCase {
    const char* what;
    LandView view;
    glm::vec3 lo, hi;
    bool hidden;
};

TEST(LandCullingTest, HidesWhatIsPastTheCrestOrUnderTheLandAndNothingElse) {
    LandView flat = StrongBend();
    flat.drop = 0.0f;
    LandView low = StrongBend();
    low.eye.y = -1.0f;
    LandView off = StrongBend();
    off.eye.x = 400.0f;
    const BoxCase cases[] = {
        {"a low building far past the crest", StrongBend(), {8.0f, 0.0f, 150.0f}, {14.0f, 12.0f, 170.0f}, true},
        {"a tower past the crest that rises over it",
         StrongBend(),
         {8.0f, 0.0f, 150.0f},
         {14.0f, 120.0f, 170.0f},
         false},
        {"a building before the crest", StrongBend(), {8.0f, 0.0f, 10.0f}, {14.0f, 12.0f, 30.0f}, false},
        {"track just past the crest", StrongBend(), {-4.5f, -1.0f, 30.0f}, {4.5f, 0.0f, 36.0f}, false},
        {"track far past the crest", StrongBend(), {-4.5f, -1.0f, 120.0f}, {4.5f, 0.0f, 126.0f}, true},
        {"a box beside the camera", StrongBend(), {-1.0f, 0.0f, -0.5f}, {1.0f, 2.0f, 0.5f}, false},
        {"a flat world has no crest", flat, {8.0f, 0.0f, 150.0f}, {14.0f, 12.0f, 170.0f}, false},
        {"a tower buried in the land", flat, {30.0f, -50.0f, 120.0f}, {48.0f, -10.0f, 138.0f}, true},
        {"a tower whose top is at the land", flat, {30.0f, -50.0f, 120.0f}, {48.0f, -0.08f, 138.0f}, false},
        {"a buried tower beyond the land's side", flat, {330.0f, -50.0f, 120.0f}, {348.0f, -10.0f, 138.0f}, false},
        {"a buried tower beyond the land's end", flat, {30.0f, -50.0f, 330.0f}, {48.0f, -10.0f, 348.0f}, false},
        {"seen from under the land", low, {30.0f, -50.0f, 120.0f}, {48.0f, -10.0f, 138.0f}, false},
        {"seen from off the land", off, {30.0f, -50.0f, 120.0f}, {48.0f, -10.0f, 138.0f}, false},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.what);
        LandCulling land;
        land.Set(c.view);
        EXPECT_EQ(land.Hides(c.lo, c.hi), c.hidden);
    }
}

// The drawn land along z: straight between corners every pieceLength (from `phase`), each corner on the bend.
float DrawnLand(const LandView& v, float z, float phase) {
    auto bent = [&](float at) {
        const float past = std::max(at - v.pivotZ, 0.0f);
        return v.landY - v.drop * past * past;
    };
    const float k = std::floor((z - phase) / v.pieceLength);
    const float z0 = phase + k * v.pieceLength;
    const float t = (z - z0) / v.pieceLength;
    return bent(z0) * (1.0f - t) + bent(z0 + v.pieceLength) * t;
}

// True when the line from the eye to the bent point p passes under the drawn land somewhere before it.
bool BehindLand(const LandView& v, glm::vec3 p, float phase) {
    const float past = std::max(p.z - v.pivotZ, 0.0f);
    p.y -= v.drop * past * past;
    constexpr int kSteps = 4000;
    for (int i = 1; i < kSteps; ++i) {
        const float t = static_cast<float>(i) / kSteps;
        const float z = v.eye.z + (p.z - v.eye.z) * t;
        const float y = v.eye.y + (p.y - v.eye.y) * t;
        if (y < DrawnLand(v, z, phase)) return true;
    }
    return false;
}

TEST(LandCullingTest, WhatItHidesIsBehindTheDrawnLandFromEveryPoint) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int hidden = 0;
    for (int n = 0; n < 400; ++n) {
        LandView v = StrongBend();
        v.eye = {0.0f, 2.0f + 6.0f * unit(random), 0.0f};
        v.pivotZ = -5.0f + 10.0f * unit(random);
        v.drop = 0.0065f * unit(random);
        const float phase = v.nearZ + v.pieceLength * unit(random);
        const glm::vec3 lo(-40.0f + 80.0f * unit(random), -30.0f + 40.0f * unit(random), 2.0f + 250.0f * unit(random));
        const glm::vec3 hi =
            lo + glm::vec3(1.0f + 10.0f * unit(random), 0.5f + 30.0f * unit(random), 1.0f + 30.0f * unit(random));
        LandCulling land;
        land.Set(v);
        if (!land.Hides(lo, hi)) continue;
        ++hidden;
        SCOPED_TRACE(testing::Message() << "box " << n);
        // The top face is what shows first; its corners and a grid over it, and the bottom corners.
        for (int i = 0; i <= 8; ++i) {
            for (int j = 0; j <= 8; ++j) {
                const glm::vec3 top(lo.x + (hi.x - lo.x) * i / 8.0f, hi.y, lo.z + (hi.z - lo.z) * j / 8.0f);
                ASSERT_TRUE(BehindLand(v, top, phase)) << top.x << " " << top.y << " " << top.z;
            }
        }
        for (const glm::vec3 corner : {lo, glm::vec3(hi.x, lo.y, hi.z)}) ASSERT_TRUE(BehindLand(v, corner, phase));
    }
    // Not an empty claim: many of the boxes are hidden.
    EXPECT_GT(hidden, 40);
}

}  // namespace
}  // namespace lr
