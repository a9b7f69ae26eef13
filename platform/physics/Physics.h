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
//
// The components are in Collider.h and RigidBody.h, the service in PhysicsWorld.h; none of these headers names
// Bullet, which stays inside the physics library.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace lr {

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
    // already overlap the sphere at `origin` may be missed. With `hit` null only whether something is touched is
    // asked, which is cheaper: the cast ends at the first collider it is sure of (boxes met on the flat of a face
    // are answered in closed form).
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

}  // namespace lr
