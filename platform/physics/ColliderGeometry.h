#pragma once
// Private to the physics library: a collider's shape in world space, as its transform places it (scale included),
// with its bounds and a sphere test. No Bullet here: the bounds of a collider and the overlap query need none.

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/GameObject.h"
#include "platform/physics/Access.h"

namespace lr::physics {

// Sizes never shrink below this, so a collider scaled to nothing is still a valid shape.
constexpr float kMinExtent = 1e-4f;

struct Geometry {
    Access::Shape kind = Access::Shape::Box;
    glm::vec3 center{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 halfExtents{0.0f};  // box
    float radius = 0.0f;          // capsule, sphere
    float halfSegment = 0.0f;     // capsule: half the distance between the centres of its caps
};

inline Geometry GeometryOf(const Collider& collider) {
    Geometry g;
    const Transform& t = collider.transform();
    g.kind = Access::ShapeOf(collider);
    g.center = t.TransformPoint(collider.Center());
    g.rotation = t.Rotation();
    const glm::vec3 scale = glm::abs(t.LossyScale());
    switch (g.kind) {
        case Access::Shape::Box:
            g.halfExtents = glm::max(glm::abs(static_cast<const BoxCollider&>(collider).Size()) * scale * 0.5f,
                                     glm::vec3(kMinExtent));
            break;
        case Access::Shape::Capsule: {
            const auto& capsule = static_cast<const CapsuleCollider&>(collider);
            g.radius = std::max(std::abs(capsule.Radius()) * std::max(scale.x, scale.z), kMinExtent);
            const float height = std::max(std::abs(capsule.Height()) * scale.y, 2.0f * g.radius);
            g.halfSegment = height * 0.5f - g.radius;
            break;
        }
        case Access::Shape::Sphere:
            g.radius = std::max(std::abs(static_cast<const SphereCollider&>(collider).Radius()) *
                                    std::max(scale.x, std::max(scale.y, scale.z)),
                                kMinExtent);
            break;
    }
    return g;
}

inline Bounds BoundsOf(const Geometry& g) {
    glm::vec3 extents;
    switch (g.kind) {
        case Access::Shape::Box: {
            const glm::mat3 r = glm::mat3_cast(g.rotation);
            extents =
                glm::abs(r[0]) * g.halfExtents.x + glm::abs(r[1]) * g.halfExtents.y + glm::abs(r[2]) * g.halfExtents.z;
            break;
        }
        case Access::Shape::Capsule:
            extents = glm::abs(g.rotation * glm::vec3(0.0f, g.halfSegment, 0.0f)) + glm::vec3(g.radius);
            break;
        default: extents = glm::vec3(g.radius); break;
    }
    return Bounds{g.center - extents, g.center + extents};
}

// Whether a sphere at `point` of `radius` touches the shape.
inline bool Overlaps(const Geometry& g, const glm::vec3& point, float radius) {
    const glm::vec3 d = point - g.center;
    switch (g.kind) {
        case Access::Shape::Box: {
            const glm::vec3 local = glm::inverse(g.rotation) * d;
            const glm::vec3 nearest = glm::clamp(local, -g.halfExtents, g.halfExtents);
            const glm::vec3 gap = local - nearest;
            return glm::dot(gap, gap) <= radius * radius;
        }
        case Access::Shape::Capsule: {
            const glm::vec3 axis = g.rotation * glm::vec3(0.0f, 1.0f, 0.0f);
            const float along = glm::clamp(glm::dot(d, axis), -g.halfSegment, g.halfSegment);
            const glm::vec3 gap = d - axis * along;
            const float reach = radius + g.radius;
            return glm::dot(gap, gap) <= reach * reach;
        }
        default: {
            const float reach = radius + g.radius;
            return glm::dot(d, d) <= reach * reach;
        }
    }
}

}  // namespace lr::physics
