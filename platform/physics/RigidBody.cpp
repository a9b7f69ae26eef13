/*
 * Keeps a body's settings in the component and, while it holds a record, passes changes on to the
 * Bullet body behind that record. Activation joins the current world; deactivation and destruction
 * leave it. Without a record, setters touch only the component, and a move goes straight to the
 * transform.
 */
#include "platform/physics/RigidBody.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/physics/World.h"

namespace lr {

using physics::kMinMass;
using physics::ToBt;
using physics::ToGlm;
using physics::World;

// A body is in the world exactly while it holds a record, like a collider.
RigidBody::~RigidBody() {
    if (!record) return;
    if (World* world = World::Current()) world->Remove(*this);
}

void RigidBody::OnActivate() {
    if (record) return;
    if (World* world = World::Current()) world->Add(*this);
}

void RigidBody::OnDeactivate() {
    if (!record) return;
    if (World* world = World::Current()) world->Remove(*this);
}

void RigidBody::SetMass(float value) {
    // Clamping comes before the comparison, so SetMass(0) on a body already at 0.0001 returns
    // without a rebuild.
    const float clamped = std::max(value, kMinMass);
    if (mass == clamped) return;
    mass = clamped;
    if (record) World::Current()->records.RebuildBody(*record);
}

void RigidBody::SetUseGravity(bool value) {
    if (useGravity == value) return;
    useGravity = value;
    if (record) World::Current()->records.ApplyGravity(*record);
}

void RigidBody::SetKinematic(bool value) {
    if (isKinematic == value) return;
    isKinematic = value;
    if (!record) return;
    // The record has its own copy of the flag, which SyncTransforms and WriteBack read.
    record->kinematic = value;
    // A body let go starts from rest rather than with the speed its scripted motion had.
    record->rigid->setLinearVelocity(btVector3(0, 0, 0));
    World::Current()->records.RebuildBody(*record);
}

// While live, Bullet's velocity counts; SetVelocity does not update the field then.
glm::vec3 RigidBody::Velocity() const {
    if (record) return ToGlm(record->rigid->getLinearVelocity());
    return velocity;
}

void RigidBody::SetVelocity(const glm::vec3& value) {
    if (!record) {
        velocity = value;
        return;
    }
    // The value is dropped, not kept for when the body turns dynamic.
    if (record->kinematic) return;
    record->rigid->setLinearVelocity(ToBt(value));
}

void RigidBody::MovePosition(const glm::vec3& position) {
    if (!record) {
        transform().SetPosition(position);
        return;
    }
    // Only the last target set before a step counts, since SyncTransforms(true) consumes it once.
    record->hasMove = true;
    record->moveTarget = position;
}

void RigidBody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (!record || record->kinematic) return;
    btRigidBody& rigid = *record->rigid;
    switch (mode) {
        case ForceMode::Force: rigid.applyCentralForce(ToBt(force)); break;
        // Bullet divides force by mass, so multiplying first cancels it: 5 asked of a 2 kg body
        // becomes force 10, again 5.
        case ForceMode::Acceleration: rigid.applyCentralForce(ToBt(force * std::max(mass, kMinMass))); break;
        case ForceMode::Impulse: rigid.applyCentralImpulse(ToBt(force)); break;
        case ForceMode::VelocityChange: rigid.setLinearVelocity(rigid.getLinearVelocity() + ToBt(force)); break;
    }
}

}  // namespace lr
