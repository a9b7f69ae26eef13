#pragma once
// Rigid bodies: what makes a scene object (and the colliders on it and below it) move under physics.

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace lr {

namespace physics {
struct Access;
struct BodyRecord;
}  // namespace physics

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

// Rotation is frozen: the game's bodies only translate. A kinematic body is moved only by its transform or
// MovePosition; it pushes dynamic bodies and takes part in trigger events, and forces do not act on it. Bodies
// never fall asleep.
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
    friend struct physics::Access;
    float mass = 1.0f;
    bool useGravity = true;
    bool isKinematic = false;
    glm::vec3 velocity{0.0f};               // kept here while the body is not simulated
    physics::BodyRecord* record = nullptr;  // the world's record of this body while it is live
};

}  // namespace lr
