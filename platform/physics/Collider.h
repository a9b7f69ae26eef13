#pragma once
// Colliders: a box, a capsule or a sphere on a scene object, solid or a trigger. How they move, scale and meet
// each other: platform/physics/Physics.h.

#include <cstdint>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace lr {

class RigidBody;

namespace physics {
struct Access;
struct ColliderRecord;
}  // namespace physics

// An axis-aligned box in world space.
struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    glm::vec3 Center() const { return (min + max) * 0.5f; }
    glm::vec3 Size() const { return max - min; }
};

class Collider : public Component {
public:
    ~Collider() override;

    bool IsTrigger() const { return isTrigger; }
    void SetTrigger(bool value);
    // Centre in the object's local space.
    const glm::vec3& Center() const { return center; }
    void SetCenter(const glm::vec3& value);
    // The world-space box around the collider as its transform places it now (scale included).
    Bounds WorldBounds() const;
    // The rigid body this collider moves with: on its own object or the nearest ancestor; null for static ones.
    RigidBody* AttachedBody() const;

    void OnActivate() override;
    void OnDeactivate() override;

protected:
    enum class Shape : uint8_t { Box, Capsule, Sphere };

    explicit Collider(Shape kind) : shape(kind) {}
    Collider(const Collider& other)
        : Component(other), isTrigger(other.isTrigger), center(other.center), shape(other.shape) {}
    // Sets one of the fields that shape the collider and tells the world when it changed.
    template <typename T>
    void ChangeShape(T& field, const T& value) {
        if (field == value) return;
        field = value;
        ShapeChanged();
    }

private:
    friend struct physics::Access;
    void ShapeChanged();
    bool isTrigger = false;
    glm::vec3 center{0.0f};
    Shape shape;
    physics::ColliderRecord* record = nullptr;  // the world's record of this collider while it is live
};

class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(Shape::Box) {}
    BoxCollider(const BoxCollider&) = default;

    // Full edge lengths in the object's local space.
    const glm::vec3& Size() const { return size; }
    void SetSize(const glm::vec3& value);

private:
    glm::vec3 size{1.0f};
};

// A capsule along the object's local y axis; `height` includes both caps.
class CapsuleCollider final : public Collider {
public:
    CapsuleCollider() : Collider(Shape::Capsule) {}
    CapsuleCollider(const CapsuleCollider&) = default;

    float Radius() const { return radius; }
    float Height() const { return height; }
    void SetRadius(float value);
    void SetHeight(float value);

private:
    float radius = 0.5f;
    float height = 2.0f;
};

class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(Shape::Sphere) {}
    SphereCollider(const SphereCollider&) = default;

    float Radius() const { return radius; }
    void SetRadius(float value);

private:
    float radius = 0.5f;
};

}  // namespace lr
