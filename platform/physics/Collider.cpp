/*
 * Keeps a collider's place in the physics world in step with its component's life and its fields.
 * Activation adds it to the current world, deactivation or destruction removes it, and the setters
 * go through ChangeShape, so a live collider's record is rebuilt only when a value really differs.
 */
#include "platform/physics/Collider.h"

#include "platform/core/GameObject.h"
#include "platform/physics/ColliderGeometry.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/World.h"

namespace lr {

using physics::Access;
using physics::World;

// A collider is in the world exactly while it holds a record: it joins when it goes live and leaves when it stops
// being live or goes away.
Collider::~Collider() {
    if (!record) return;
    if (World* world = World::Current()) world->Remove(*this);
}

void Collider::OnActivate() {
    if (record) return;
    if (World* world = World::Current()) world->Add(*this);
}

void Collider::OnDeactivate() {
    if (!record) return;
    if (World* world = World::Current()) world->Remove(*this);
}

void Collider::SetTrigger(bool value) { ChangeShape(isTrigger, value); }

void Collider::SetCenter(const glm::vec3& value) { ChangeShape(center, value); }

// Without a record there is nothing to rebuild; WorldBounds reads the fields afresh on each call.
void Collider::ShapeChanged() {
    if (!record) return;
    if (World* world = World::Current()) world->records.RebuildCollider(*record);
}

Bounds Collider::WorldBounds() const { return physics::BoundsOf(physics::GeometryOf(*this)); }

// A live collider answers from its record, where no body means static; otherwise the search climbs
// from its own object to the root and the first body found wins.
RigidBody* Collider::AttachedBody() const {
    if (record) return record->body ? record->body->body : nullptr;
    for (const GameObject* object = &gameObject(); object; object = object->Parent()) {
        if (RigidBody* body = object->GetComponent<RigidBody>()) return body;
    }
    return nullptr;
}

void BoxCollider::SetSize(const glm::vec3& value) { ChangeShape(size, value); }

void CapsuleCollider::SetRadius(float value) { ChangeShape(radius, value); }

void CapsuleCollider::SetHeight(float value) { ChangeShape(height, value); }

void SphereCollider::SetRadius(float value) { ChangeShape(radius, value); }

}  // namespace lr
