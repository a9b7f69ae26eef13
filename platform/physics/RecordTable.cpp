/*
 * Holds a record for each live collider and rigid body and builds the Bullet objects from them. A
 * collider without a body becomes a static object; under a body, a solid one becomes a child of
 * the body's compound and a trigger becomes a kinematic object placed relative to the body. When
 * something joins, leaves or switches kind, the bodies concerned are rebuilt whole, which keeps
 * child indices, offsets and collision groups in agreement. Records come from slots and are reused
 * with their Bullet objects, while the watch and body lists stay free of gaps by moving the last
 * entry into a hole.
 */
#include "platform/physics/RecordTable.h"

#include <algorithm>
#include <cassert>

#include "platform/physics/ColliderGeometry.h"
#include "platform/physics/LongBoxes.h"

namespace lr::physics {

RecordTable::RecordTable(btDiscreteDynamicsWorld& bulletWorld, const glm::vec3& worldGravity)
    : world(bulletWorld), gravity(worldGravity) {
    // Starting room, not limits: the watch and body lists first reallocate beyond 2048 and 64
    // entries.
    colliderSlots.Reserve(2048);
    watches.reserve(2048);
    bodySlots.Reserve(64);
    bodies.reserve(64);
    scratchColliders.reserve(64);
    orphans.reserve(64);
}

// The Bullet world must still exist here, since objects are taken out of it before the records
// that own them go. Components may outlive the table, so their record pointers are cleared. A
// record that was given back has a null component and object but may still own Bullet objects,
// hence the separate checks.
RecordTable::~RecordTable() {
    for (BodyRecord* b : bodySlots.slots) {
        if (b->rigid && b->inWorld) world.removeRigidBody(b->rigid.get());
        if (b->body) Access::SetRecord(*b->body, nullptr);
        if (b->object) b->object->transform.RemoveWatcher();
    }
    for (ColliderRecord* r : colliderSlots.slots) {
        if (r->own && r->ownInWorld) world.removeCollisionObject(r->own.get());
        if (r->collider) Access::SetRecord(*r->collider, nullptr);
        if (r->object) r->object->transform.RemoveWatcher();
    }
}

// --- Lookups -----------------------------------------------------------------------------------------------------

// The nearest live body on the collider's object or an ancestor.
BodyRecord* RecordTable::FindBody(const Collider& collider) const {
    // Starts at the collider's own object, so a body there wins over one higher up. Bodies without
    // a record are skipped; Add and Remove for bodies rely on this.
    for (const GameObject* object = &collider.gameObject(); object; object = object->Parent()) {
        for (const auto& component : object->Components()) {
            auto* body = dynamic_cast<RigidBody*>(component.get());
            if (body && Access::RecordOf(*body)) return Access::RecordOf(*body);
        }
    }
    return nullptr;
}

// --- Building Bullet objects -------------------------------------------------------------------------------------

void RecordTable::BuildShape(ColliderRecord& r) {
    const Geometry g = GeometryOf(*r.collider);
    const glm::vec3 dims = g.kind == Access::Shape::Box ? g.halfExtents : glm::vec3(g.radius, g.halfSegment, 0);
    // Stored before the early return, because a new scale can leave the shape unchanged: a sphere
    // follows its largest axis, so going from (1, 2, 1) to (2, 2, 1) keeps its radius.
    r.builtScale = r.collider->transform().LossyScale();
    // An unchanged shape is kept. Replacing it frees the old one, which is why both callers take
    // the collider's own object out of the world first.
    if (r.shape && r.shapeKind == g.kind && r.shapeDims == dims) return;
    switch (g.kind) {
        case Access::Shape::Box: {
            auto box = std::make_unique<btBoxShape>(ToBt(dims));
            FitMargin(*box, ToBt(dims));
            r.shape = std::move(box);
            break;
        }
        // Bullet wants the full distance between the centres of the two caps, not the total
        // height: radius 0.5 and half segment 0.5 pass 1 and make a capsule 2 units tall.
        case Access::Shape::Capsule: r.shape = std::make_unique<btCapsuleShape>(g.radius, 2.0f * g.halfSegment); break;
        case Access::Shape::Sphere: r.shape = std::make_unique<btSphereShape>(g.radius); break;
    }
    r.shapeKind = g.kind;
    r.shapeDims = dims;
}

// Does nothing when the object is not in the world, so callers need not check. The object itself
// is kept for AddOwn to use again.
void RecordTable::RemoveOwn(ColliderRecord& r) {
    if (r.own && r.ownInWorld) world.removeCollisionObject(r.own.get());
    r.ownInWorld = false;
}

// Expects the shape to be built and the object to be out of the world. With `isStatic` false the
// collider must have a body whose rigid body already has its pose and whose offset is up to date.
void RecordTable::AddOwn(ColliderRecord& r, bool isStatic) {
    if (!r.own) r.own = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *r.own;
    o.setCollisionShape(r.shape.get());
    o.setUserPointer(&r);
    o.setUserIndex(kColliderOwner);
    int group;
    if (isStatic) {
        o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                            (r.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        // Sleeping static objects are skipped by Bullet's per-step bounds update; a moved one is updated by the
        // transform sync.
        o.forceActivationState(ISLAND_SLEEPING);
        o.setWorldTransform(ColliderPose(*r.collider));
        group = r.trigger ? kStaticTrigger : kStaticSolid;
    } else {
        // A trigger on a body reports overlaps but pushes nothing, and it must not fall asleep,
        // since it travels with the body.
        o.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        o.forceActivationState(DISABLE_DEACTIVATION);
        o.setWorldTransform(r.body->rigid->getWorldTransform() * r.offset);
        group = kBodyTrigger;
    }
    // A reused object would otherwise keep the interpolation pose of its previous placement.
    o.setInterpolationWorldTransform(o.getWorldTransform());
    world.addCollisionObject(&o, group, MaskOf(group));
    r.ownInWorld = true;
}

void RecordTable::BuildStatic(ColliderRecord& r) {
    RemoveOwn(r);
    r.childIndex = -1;
    BuildShape(r);
    AddOwn(r, true);
}

void RecordTable::ApplyMass(BodyRecord& b) {
    btRigidBody& rigid = *b.rigid;
    const btVector3 noInertia(0, 0, 0);
    int flags =
        rigid.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.kinematic) {
        rigid.setMassProps(0, noInertia);
        // Bullet marks massless bodies static; a kinematic one must stay in its moving-body list so that its
        // velocity is derived from how its transform moved.
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        // In Bullet a mass of zero means immovable, so a dynamic body gets at least kMinMass. Zero
        // inertia likewise means that no torque can turn it.
        rigid.setMassProps(std::max(b.body->Mass(), kMinMass), noInertia);
    }
    // Has to follow setMassProps, which sets the static flag for a zero mass; this write replaces
    // it.
    rigid.setCollisionFlags(flags);
    rigid.setAngularFactor(0);
    rigid.setAngularVelocity(btVector3(0, 0, 0));
    rigid.updateInertiaTensor();
    // Comes after the mass is set, because Bullet stores gravity as a force: mass 2 under 9.81
    // gives 19.62.
    ApplyGravity(b);
}

void RecordTable::ApplyGravity(BodyRecord& b) {
    btRigidBody& rigid = *b.rigid;
    if (b.body->UseGravity() && !b.kinematic) {
        rigid.setFlags(rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rigid.setGravity(ToBt(gravity));
    } else {
        // Zero gravity alone would not last: addRigidBody gives a dynamic body the world's gravity
        // unless this flag is set.
        rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rigid.setGravity(btVector3(0, 0, 0));
    }
}

// Rebuilds the compound from b.colliders, which must be complete by now. The linear velocity is
// not touched, so a moving body keeps it.
void RecordTable::RebuildBody(BodyRecord& b) {
    assert(!inSimulation && "bodies change only between steps");
    // Bullet fixes group and mask when a body is added, so a change between kinematic and dynamic,
    // or a first or last solid, needs the body out and in again.
    if (b.inWorld) world.removeRigidBody(b.rigid.get());
    b.inWorld = false;
    btCompoundShape& compound = *b.compound;
    while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    b.solids.clear();
    const btTransform bodyPose = BodyPoseFromTransform(b);
    for (ColliderRecord* r : b.colliders) {
        RemoveOwn(*r);
        BuildShape(*r);
        // The collider's pose as seen from the body: with the body unrotated at (10, 0, 0) and the
        // collider at (10, 2, 0), the offset is (0, 2, 0).
        r->offset = bodyPose.inverse() * ColliderPose(*r->collider);
        if (r->trigger) {
            r->childIndex = -1;
        } else {
            // The compound and `solids` grow in step, so one index serves both, and a child index
            // from Bullet leads back to its collider.
            r->childIndex = static_cast<int>(b.solids.size());
            compound.addChildShape(r->offset, r->shape.get());
            b.solids.push_back(r);
        }
    }
    compound.recalculateLocalAabb();
    ApplyMass(b);
    b.rigid->setCollisionShape(&compound);
    b.rigid->forceActivationState(DISABLE_DEACTIVATION);
    const int group = b.kinematic ? kKinematicSolid : kDynamicSolid;
    // A body without solid colliders has nothing to collide with; its triggers do the meeting.
    world.addRigidBody(b.rigid.get(), group, b.solids.empty() ? 0 : MaskOf(group));
    b.inWorld = true;
    for (ColliderRecord* r : b.colliders) {
        if (r->trigger) AddOwn(*r, false);
    }
}

// --- Colliders joining and leaving -------------------------------------------------------------------------------

void RecordTable::Add(Collider& collider) {
    assert(!inSimulation && "colliders change only between steps");
    const uint32_t slot = colliderSlots.Take();
    ColliderRecord& r = colliderSlots[slot];
    r.collider = &collider;
    r.id = collider.Id();
    r.object = &collider.gameObject();
    r.slot = slot;
    r.trigger = collider.IsTrigger();
    // The index its watch entry is about to get: with 5 entries present, 5.
    r.dense = static_cast<uint32_t>(watches.size());
    watches.push_back(Watch{&r.object->transform, r.object->transform.Version(), &r});
    r.object->transform.AddWatcher();
    Access::SetRecord(collider, &r);
    r.body = FindBody(collider);
    if (r.body) {
        r.body->colliders.push_back(&r);
        RebuildBody(*r.body);
    } else {
        BuildStatic(r);
    }
}

void RecordTable::Remove(Collider& collider) {
    assert(!inSimulation && "colliders change only between steps");
    // The collider must have a record; this is not checked.
    ColliderRecord& r = *Access::RecordOf(collider);
    RemoveOwn(r);
    if (BodyRecord* body = r.body) {
        // Off the list before the rebuild, or RebuildBody would put the leaving collider straight
        // back into the compound.
        std::erase(body->colliders, &r);
        r.body = nullptr;
        RebuildBody(*body);
    }
    // Swap-remove from the watch list.
    const uint32_t dense = r.dense;
    // With six entries and `dense` 2, entry 5 moves to place 2 and its record is told so. If the
    // leaving entry is the last one, it is copied onto itself and then popped.
    watches[dense] = watches.back();
    watches[dense].record->dense = dense;
    watches.pop_back();
    Access::SetRecord(collider, nullptr);
    r.object->transform.RemoveWatcher();
    r.collider = nullptr;
    r.object = nullptr;
    r.childIndex = -1;
    colliderSlots.Give(r.slot);
}

// Siblings are affected too: when the first of three solids becomes a trigger, the other two move
// from child indices 1 and 2 to 0 and 1, so the whole body is rebuilt.
void RecordTable::RebuildCollider(ColliderRecord& r) {
    r.trigger = r.collider->IsTrigger();
    if (r.body) {
        RebuildBody(*r.body);
    } else {
        BuildStatic(r);
    }
}

// --- Bodies joining and leaving ----------------------------------------------------------------------------------

void RecordTable::Add(RigidBody& body) {
    const uint32_t slot = bodySlots.Take();
    BodyRecord& b = bodySlots[slot];
    b.body = &body;
    b.object = &body.gameObject();
    b.slot = slot;
    // The slot may have served another body, so state left over from that one is reset here field
    // by field; only the compound and the rigid body are kept.
    b.kinematic = body.IsKinematic();
    b.hasMove = false;
    b.movedThisStep = false;
    b.version = b.object->transform.Version();
    b.object->transform.AddWatcher();
    if (!b.compound) b.compound = std::make_unique<btCompoundShape>(false);
    if (!b.rigid) {
        btRigidBody::btRigidBodyConstructionInfo info(std::max(body.Mass(), kMinMass), nullptr, b.compound.get());
        info.m_friction = 0.5f;
        info.m_restitution = 0.0f;
        b.rigid = std::make_unique<btRigidBody>(info);
    }
    b.rigid->setUserPointer(&b);
    b.rigid->setUserIndex(kBodyOwner);
    // The pose has to be in place before RebuildBody, which positions the body's triggers from it.
    const btTransform pose = BodyPoseFromTransform(b);
    b.rigid->setWorldTransform(pose);
    b.rigid->setInterpolationWorldTransform(pose);
    // A dynamic body resumes the velocity that Remove stored when it last left.
    b.rigid->setLinearVelocity(b.kinematic ? btVector3(0, 0, 0) : ToBt(Access::StoredVelocity(body)));
    b.rigid->setInterpolationLinearVelocity(b.rigid->getLinearVelocity());
    b.rigid->clearForces();
    b.dense = static_cast<uint32_t>(bodies.size());
    bodies.push_back(&b);
    // Must come before the colliders are claimed: FindBody sees only bodies with a record, so
    // without it this body would get none.
    Access::SetRecord(body, &b);
    b.colliders.clear();
    // Take over the live colliders below it whose nearest body it now is.
    scratchColliders.clear();
    b.object->GetComponentsInChildren<Collider>(scratchColliders);
    for (Collider* collider : scratchColliders) {
        ColliderRecord* r = Access::RecordOf(*collider);
        // A collider below another live body that is nearer to it stays with that body.
        if (!r || FindBody(*collider) != &b) continue;
        BodyRecord* previous = r->body;
        if (previous) std::erase(previous->colliders, r);
        RemoveOwn(*r);
        r->body = &b;
        b.colliders.push_back(r);
        // The previous body is rebuilt at once, so that its compound lets go of the shape this
        // body is about to use.
        if (previous) RebuildBody(*previous);
    }
    scratchColliders.clear();
    RebuildBody(b);
}

void RecordTable::Remove(RigidBody& body) {
    BodyRecord& b = *Access::RecordOf(body);
    // Read while the rigid body still belongs to this component; the slot may serve another body
    // later.
    Access::StoredVelocity(body) = ToGlm(b.rigid->getLinearVelocity());
    if (b.inWorld) world.removeRigidBody(b.rigid.get());
    b.inWorld = false;
    for (ColliderRecord* r : b.colliders) RemoveOwn(*r);
    // Cleared before the orphans look for a new body, or FindBody would hand them back to the one
    // that is leaving.
    Access::SetRecord(body, nullptr);
    bodies[b.dense] = bodies.back();
    bodies[b.dense]->dense = b.dense;
    bodies.pop_back();
    // Its colliders move to the next body up, or become static. The record keeps its lists' room for the next body
    // it holds (a vehicle's patch comes out of the pool again and again).
    orphans.assign(b.colliders.begin(), b.colliders.end());
    b.colliders.clear();
    b.solids.clear();
    // Walks a copy, as the body's own list is already empty. An orphan that finds a body further
    // up triggers a rebuild of it, so three orphans under one parent body rebuild it three times.
    for (ColliderRecord* r : orphans) {
        r->body = FindBody(*r->collider);
        if (r->body) {
            r->body->colliders.push_back(r);
            RebuildBody(*r->body);
        } else {
            BuildStatic(*r);
        }
    }
    b.object->transform.RemoveWatcher();
    b.body = nullptr;
    b.object = nullptr;
    bodySlots.Give(b.slot);
}

}  // namespace lr::physics
