#pragma once
// Private to the physics library: the world's colliders and bodies. Joining and leaving, the Bullet objects built
// from their records (RecordTable.cpp), and following the transforms game code moves (TransformSync.cpp).

#include <cstddef>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>

#include "platform/core/GameObject.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/Records.h"

namespace lr::physics {

class RecordTable {
public:
    // `gravity` is the world's own setting, read whenever a body's gravity is set.
    RecordTable(btDiscreteDynamicsWorld& world, const glm::vec3& gravity);
    // Everything leaves the Bullet world before its objects go, and the components forget their records.
    ~RecordTable();
    RecordTable(const RecordTable&) = delete;
    RecordTable& operator=(const RecordTable&) = delete;

    // A collider or body joins when it goes live and leaves when it stops being live or goes away. A collider
    // joins the nearest live body on its object or above, else it is static; a body takes over the live colliders
    // below it whose nearest body it now is, and hands them on (or makes them static) when it leaves.
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(RigidBody& body);
    void Remove(RigidBody& body);
    // The collider's trigger flag, size or centre changed.
    void RebuildCollider(ColliderRecord& r);
    // Rebuilds the body's compound from its solid colliders and re-adds it and its triggers to the world. Only
    // structural changes come here (colliders joining or leaving, trigger switches, sizes, mass, kinematic).
    void RebuildBody(BodyRecord& b);
    void ApplyGravity(BodyRecord& b);

    // Brings Bullet up to date with transforms moved by game code; with `applyMoves`, also puts bodies where
    // MovePosition asked (only a step does that, queries leave it for the step). Only what moved is pushed into
    // Bullet, and when no watched transform moved since the last sync the transforms are not even looked at.
    void SyncTransforms(bool applyMoves);
    // After a step: dynamic bodies write their poses to their transforms, and their triggers follow them.
    void WriteBack();

    size_t ColliderCount() const { return watches.size(); }
    const std::vector<BodyRecord*>& Bodies() const { return bodies; }

    // Set by the world around Bullet's step: colliders and bodies change only between steps.
    bool inSimulation = false;

private:
    BodyRecord* FindBody(const Collider& collider) const;
    // Makes or keeps the record's shape for the collider's current size and scale.
    void BuildShape(ColliderRecord& r);
    // Puts the record's own object into the world: a static collider, or a trigger that follows its body.
    void AddOwn(ColliderRecord& r, bool isStatic);
    void RemoveOwn(ColliderRecord& r);
    void BuildStatic(ColliderRecord& r);
    void ApplyMass(BodyRecord& b);
    // Puts the collider's own object (a static collider or a body's trigger) at `pose`, at rest there.
    void PlaceOwn(ColliderRecord& r, const btTransform& pose) {
        r.own->setWorldTransform(pose);
        r.own->setInterpolationWorldTransform(pose);
        world.updateSingleAabb(r.own.get());
    }

    btDiscreteDynamicsWorld& world;
    const glm::vec3& gravity;
    RecordSlots<ColliderRecord> colliderSlots;
    std::vector<Watch> watches;  // one for each live collider
    RecordSlots<BodyRecord> bodySlots;
    std::vector<BodyRecord*> bodies;  // the live ones
    std::vector<Collider*> scratchColliders;
    std::vector<ColliderRecord*> orphans;  // the colliders of a body being removed
    // Transform::WatchedVersion() when Bullet last matched every followed transform; 0: it may not.
    uint64_t syncedVersion = 0;
};

// A collider's pose in the world: its centre placed by its transform, with the transform's rotation.
inline btTransform ColliderPose(const Collider& collider) {
    const Transform& t = collider.transform();
    return Pose(t.TransformPoint(collider.Center()), t.Rotation());
}

// Where the body's transform puts it.
inline btTransform BodyPoseFromTransform(const BodyRecord& b) {
    const Transform& t = b.object->transform;
    return Pose(t.Position(), t.Rotation());
}

}  // namespace lr::physics
