#pragma once
// Private to the physics library: its own view of the components' physics fields (the record a live collider or
// body holds in the world, a collider's shape kind, the velocity a body keeps while it is not simulated).

#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace lr::physics {

struct Access {
    using Shape = Collider::Shape;

    static Shape ShapeOf(const Collider& collider) { return collider.shape; }
    static ColliderRecord* RecordOf(const Collider& collider) { return collider.record; }
    static void SetRecord(Collider& collider, ColliderRecord* record) { collider.record = record; }

    static BodyRecord* RecordOf(const RigidBody& body) { return body.record; }
    static void SetRecord(RigidBody& body, BodyRecord* record) { body.record = record; }
    static glm::vec3& StoredVelocity(RigidBody& body) { return body.velocity; }
};

}  // namespace lr::physics
