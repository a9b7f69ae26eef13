#pragma once
// Private to the physics library: the scene queries on a world's broadphase (the sphere cast, the sphere overlap).
// Both bring Bullet up to date with moved transforms first, so they see every collider where it is now.

#include <cstdint>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <glm/glm.hpp>

#include "platform/physics/Physics.h"
#include "platform/physics/RecordTable.h"

namespace lr::physics {

// Sweeps a sphere along the broadphase's candidates, casting against each (long boxes clipped first).
bool SphereCast(btDbvtBroadphase& broadphase, RecordTable& records, const glm::vec3& origin, float radius,
                const glm::vec3& direction, float maxDistance, RaycastHit* hit, uint32_t layerMask, bool ignoreTriggers,
                const RigidBody* ignore);
// Tests every broadphase candidate around the sphere against the collider's own shape.
int OverlapSphere(btDbvtBroadphase& broadphase, RecordTable& records, const glm::vec3& center, float radius,
                  std::vector<Collider*>& out, uint32_t layerMask, bool includeTriggers);

}  // namespace lr::physics
