#pragma once
// Rigid-body physics and collision: colliders, rigid bodies, queries, and trigger and contact events.
//
// The world is an engine service (PhysicsWorld, on Bullet) that the frame steps every 0.02 s of game time. Each
// step: colliders and bodies moved through their transforms since the last step follow in the broadphase, bodies
// moved with MovePosition are put in place, the simulation runs, dynamic bodies write their poses back to their
// transforms, and then the buffered events are dispatched: trigger enter / stay / exit and contact begin / end,
// never from inside the solver. Details and the reasons behind them: docs/physics.md.
//
// Colliders:
// - A collider moves with the nearest rigid body on its own object or an ancestor (AttachedBody); without one it is
//   static. Static colliders may be moved through their transforms at any time (laid track, shifted patches) and
//   stay static; a collider that moves and must meet static colliders or static triggers needs a (kinematic) body.
// - Sizes are in the object's local space and follow its scale: a box scales per axis, a capsule's radius by the
//   larger of x and z and its height by y, a sphere by the largest axis.
// - Nothing sweeps a collider between steps: a body that moves further in one step than the thickness of what it
//   should hit passes through it. Keep per-step movement below the thinnest obstacle (at 0.02 s a step, 20 units
//   per second is 0.4 units a step).
//
// Event rules (as in common game engines):
// - A trigger event needs a rigid body (dynamic or kinematic) on at least one side; it fires between a trigger and
//   a solid collider or another trigger. Contact events need two solid colliders and a dynamic body on at least one
//   side. Colliders of the same body never meet each other.
// - Enter comes in the step the pair first overlaps, stay in every later step while it still overlaps, exit in
//   the first step it no longer does. A contact begins when the shapes touch (within Bullet's contact threshold of
//   0.02 units) and ends when they separate.
// - Events go to every live component of the collider's own object and, if the collider sits below its rigid
//   body's object, of the body's object too. The argument is the other collider.
// - Switching a collider between trigger and solid ends the pairs whose kind changes (exit or contact end after
//   the next step) and begins the new kind if the shapes still overlap.
// - A collider that is disabled or deactivated ends its pairs at once: the exit (or contact end) goes to the
//   other side only, after the next step. A destroyed collider counts as missing from the moment Destroy is
//   called on it or its object: it gets no more events, enter and stay with it are not sent, a trigger exit about
//   it is not sent, and a contact end about it arrives with `Contact::other` null. No callback ever receives a
//   collider that no longer exists.
// - Events are dispatched from a buffer after the step; a handler may destroy, deactivate, disable or switch
//   colliders, and each later event is checked against what still exists and is live before it is delivered.
//
// Units: world units and seconds; layers 0..31; masks are bit sets of layers.

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"

namespace lr {

class RigidBody;
class PhysicsWorld;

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
    friend class PhysicsWorld;
    void ShapeChanged();
    bool isTrigger = false;
    glm::vec3 center{0.0f};
    Shape shape;
    void* handle = nullptr;  // the world's record of this collider while it is live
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

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

// Makes its object (and the colliders on it and below it) move under physics. Rotation is frozen: the game's
// bodies only translate. A kinematic body is moved only by its transform or MovePosition; it pushes dynamic
// bodies and takes part in trigger events, and forces do not act on it. Bodies never fall asleep.
class RigidBody final : public Component {
public:
    RigidBody() = default;
    // A clone gets the settings, never the original's place in the world.
    RigidBody(const RigidBody& other)
        : Component(other),
          mass(other.mass),
          useGravity(other.useGravity),
          isKinematic(other.isKinematic),
          velocity(other.velocity) {}
    ~RigidBody() override;

    // Kilograms; at least 0.0001.
    float Mass() const { return mass; }
    void SetMass(float value);
    bool UseGravity() const { return useGravity; }
    void SetUseGravity(bool value);
    bool IsKinematic() const { return isKinematic; }
    void SetKinematic(bool value);

    // Units per second.
    glm::vec3 Velocity() const;
    void SetVelocity(const glm::vec3& value);
    // Puts the body at `position` for the next step, keeping its velocity (so gravity and a jump still act). The
    // transform follows after the step. A body that is not simulated is moved through its transform at once.
    void MovePosition(const glm::vec3& position);
    // A continuous force applies over the next step; impulses and velocity changes apply at once. Newtons,
    // newton-seconds, units per second and units per second squared.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);

    void OnActivate() override;
    void OnDeactivate() override;

private:
    friend class PhysicsWorld;
    float mass = 1.0f;
    bool useGravity = true;
    bool isKinematic = false;
    glm::vec3 velocity{0.0f};  // kept here while the body is not simulated
    void* handle = nullptr;
};

struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;  // how far the cast travelled before it touched, world units
};

// A solid contact as its receiver sees it.
struct Contact {
    Collider* other = nullptr;  // null in a contact end when the other collider was destroyed
    Collider* own = nullptr;
    glm::vec3 point{0.0f};   // world position, between the two surfaces
    glm::vec3 normal{0.0f};  // from the other collider toward this one
};

// Scene queries and global settings, on the world the engine is stepping. Queries see every collider where its
// transform puts it at the time of the query.
class Physics {
public:
    static constexpr uint32_t kAllLayers = 0xffffffffu;

    // Sweeps a sphere from `origin` along `direction` (normalised here) over `maxDistance`; the first collider
    // of `layerMask` it touches, skipping triggers when asked and colliders of `ignore`'s body. Colliders that
    // already overlap the sphere at `origin` may be missed.
    static bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, float maxDistance,
                           RaycastHit* hit, uint32_t layerMask = kAllLayers, bool ignoreTriggers = true,
                           const RigidBody* ignore = nullptr);
    // Every live collider of `layerMask` within `radius` of `center`, appended to `out`; returns how many.
    static int OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out,
                             uint32_t layerMask = kAllLayers, bool includeTriggers = true);
    // Units per second squared; (0, -9.81, 0) in a new world.
    static glm::vec3 Gravity();
    static void SetGravity(const glm::vec3& value);
};

// The world: an engine service. One exists at a time; colliders and bodies join it when they become live (those
// already live when it is made are not picked up, so make it before the scene).
class PhysicsWorld final : public EngineService {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    static PhysicsWorld* Current();

    void PhysicsStep(float step) override;
    // Colliders and bodies being simulated.
    size_t ColliderCount() const;
    size_t BodyCount() const;

    struct Impl;

private:
    friend class Collider;
    friend class RigidBody;
    friend class Physics;
    std::unique_ptr<Impl> impl;
};

}  // namespace lr
