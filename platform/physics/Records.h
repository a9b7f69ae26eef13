#pragma once
// Private to the physics library: the world's records of its colliders and bodies, what Bullet objects each owns,
// and the blocks they come in.
//
// A collider or body is in the world exactly while it holds a record (Access::RecordOf). Records come in blocks
// and are reused with their Bullet objects and their lists' room, so a pooled patch that comes back again and
// again does not reach the heap. Bullet objects point back at their records through their user pointer, with the
// user index saying which kind of record it is.

#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>

#include "platform/core/Object.h"
#include "platform/physics/Access.h"

namespace lr {

class GameObject;
class Transform;

namespace physics {

// Broadphase groups. Static colliders never pair with each other, nor with kinematic solids: no event can come of
// those pairs and there would be thousands of them along the track.
enum Group : int {
    kStaticSolid = 1,
    kStaticTrigger = 2,
    kDynamicSolid = 4,
    kKinematicSolid = 8,
    kBodyTrigger = 16,
    kAllGroups = 31,
};

inline int MaskOf(int group) {
    switch (group) {
        case kStaticSolid: return kDynamicSolid | kBodyTrigger;
        case kStaticTrigger: return kDynamicSolid | kKinematicSolid | kBodyTrigger;
        case kKinematicSolid: return kStaticTrigger | kDynamicSolid | kBodyTrigger;
        default: return kAllGroups;
    }
}

// A body's mass is at least this, kilograms.
constexpr float kMinMass = 1e-4f;

// What a Bullet object's user index says its user pointer is.
enum OwnerKind : int { kColliderOwner = 1, kBodyOwner = 2 };

struct BodyRecord;

struct ColliderRecord {
    Collider* collider = nullptr;
    ObjectId id;
    GameObject* object = nullptr;
    uint32_t slot = 0;   // stable while live; pairs are keyed by it
    uint32_t dense = 0;  // position in the watch list
    BodyRecord* body = nullptr;
    bool trigger = false;  // as built into Bullet
    // The Bullet shape and what it was built from (kind and scaled dimensions), so an unchanged shape is kept.
    std::unique_ptr<btCollisionShape> shape;
    Access::Shape shapeKind = Access::Shape::Box;
    glm::vec3 shapeDims{-1.0f};
    glm::vec3 builtScale{1.0f};
    // Its own Bullet object: static colliders and the triggers of a body. A body's solid colliders are children of
    // the body's compound shape instead.
    std::unique_ptr<btCollisionObject> own;
    bool ownInWorld = false;
    int childIndex = -1;
    btTransform offset = btTransform::getIdentity();  // pose relative to the body
};

// Transform versions are polled every step; a dense array of these keeps that loop cheap.
struct Watch {
    const Transform* transform;
    uint64_t version;
    ColliderRecord* record;
};

struct BodyRecord {
    RigidBody* body = nullptr;
    GameObject* object = nullptr;
    uint32_t slot = 0;
    uint32_t dense = 0;  // position in the list of live bodies
    uint64_t version = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rigid;
    bool inWorld = false;
    bool kinematic = false;
    std::vector<ColliderRecord*> colliders;  // every collider attached to it
    std::vector<ColliderRecord*> solids;     // by child index of the compound
    bool hasMove = false;
    bool movedThisStep = false;  // a kinematic body put in place by MovePosition: its transform follows
    bool placed = false;         // given a new pose (or a collider a new offset) in the sync under way
    glm::vec3 moveTarget{0.0f};

    // Room for a vehicle's few colliders from the start, so a body's first use mid-run does not grow them.
    BodyRecord() {
        colliders.reserve(8);
        solids.reserve(8);
    }
};

// Records in blocks, for a pooled patch's first activation brings colliders by the hundred: a block is one
// allocation, and records keep their place, so the components' pointers to them stay valid.
template <typename Record>
struct RecordSlots {
    static constexpr size_t kBlock = 128;
    std::vector<Record*> slots;  // every record by slot, free ones too
    std::vector<uint32_t> free;
    std::vector<std::unique_ptr<Record[]>> blocks;

    Record& operator[](uint32_t slot) const { return *slots[slot]; }

    // A free slot; the lowest slots are handed out first.
    uint32_t Take() {
        if (free.empty()) {
            blocks.push_back(std::make_unique<Record[]>(kBlock));
            const auto first = static_cast<uint32_t>(slots.size());
            for (size_t i = 0; i < kBlock; ++i) slots.push_back(&blocks.back()[i]);
            for (size_t i = kBlock; i-- > 0;) free.push_back(first + static_cast<uint32_t>(i));
        }
        const uint32_t slot = free.back();
        free.pop_back();
        return slot;
    }
    void Give(uint32_t slot) { free.push_back(slot); }
    void Reserve(size_t count) {
        slots.reserve(count);
        free.reserve(count);
    }
};

// The body record behind a Bullet object: its own, or the body of the collider it belongs to (null: static).
inline const BodyRecord* BodyOf(const btCollisionObject* object) {
    if (object->getUserIndex() == kBodyOwner) return static_cast<const BodyRecord*>(object->getUserPointer());
    return static_cast<const ColliderRecord*>(object->getUserPointer())->body;
}

// The collider behind a contact point's side: the object's own collider, or the compound child `index`.
inline ColliderRecord* ColliderAt(const btCollisionObject* object, int index) {
    if (object->getUserIndex() == kColliderOwner) return static_cast<ColliderRecord*>(object->getUserPointer());
    auto* body = static_cast<BodyRecord*>(object->getUserPointer());
    if (index < 0 || static_cast<size_t>(index) >= body->solids.size()) return nullptr;
    return body->solids[static_cast<size_t>(index)];
}

}  // namespace physics
}  // namespace lr
