#pragma once
// Small helpers for values that approach a target, shared by the runner, the camera and the world.

#include <algorithm>
#include <cmath>

namespace lr {

// Moves `value` toward `target` by at most `delta` (delta >= 0), landing on the target when within reach.
inline float MoveToward(float value, float target, float delta) {
    if (std::fabs(target - value) <= delta) return target;
    return value + (target > value ? delta : -delta);
}

inline float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

}  // namespace lr
