#pragma once
// Private to the physics library: conversions between the engine's maths (GLM) and Bullet's.

#include <LinearMath/btTransform.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace lr::physics {

inline btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
inline glm::vec3 ToGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline btTransform Pose(const glm::vec3& position, const glm::quat& rotation) {
    return btTransform(ToBt(rotation), ToBt(position));
}

// Whether two poses are the same within a hundredth of a millimetre (origin) and as much on each basis row.
inline bool SamePose(const btTransform& a, const btTransform& b) {
    constexpr btScalar kEpsilon = 1e-5f;
    if ((a.getOrigin() - b.getOrigin()).length2() > kEpsilon * kEpsilon) return false;
    const btMatrix3x3& x = a.getBasis();
    const btMatrix3x3& y = b.getBasis();
    for (int row = 0; row < 3; ++row) {
        if ((x[row] - y[row]).length2() > kEpsilon * kEpsilon) return false;
    }
    return true;
}

}  // namespace lr::physics
