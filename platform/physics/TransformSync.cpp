// Following transforms: what game code moved since the last step goes into Bullet before a step or a query, and
// what the step moved comes back out to the transforms.
#include "platform/physics/RecordTable.h"

namespace lr::physics {

void RecordTable::SyncTransforms(bool applyMoves) {
    // Nothing followed moved since Bullet last matched the transforms: only the moves asked for are left (a step).
    const bool anyMoved = Transform::WatchedVersion() != syncedVersion || syncedVersion == 0;
    if (!anyMoved && !applyMoves) return;
    for (BodyRecord* b : bodies) {
        const Transform& t = b->object->transform;
        const bool moved = anyMoved && t.Version() != b->version;
        const bool move = applyMoves && b->hasMove;
        if (!moved && !move) continue;
        btTransform pose = BodyPoseFromTransform(*b);
        if (move) pose.setOrigin(ToBt(b->moveTarget));
        b->rigid->setWorldTransform(pose);
        // A kinematic body keeps its previous pose as the start of its motion, so Bullet derives its velocity from
        // the move and it pushes what it meets; a dynamic body is placed, keeping its velocity.
        if (!b->kinematic) b->rigid->setInterpolationWorldTransform(pose);
        if (move) {
            b->hasMove = false;
            b->movedThisStep = true;
        }
        b->version = t.Version();
        b->placed = true;
    }
    bool rebuildNeeded = false;
    if (anyMoved) {
        for (Watch& w : watches) {
            const uint64_t version = w.transform->Version();
            if (version == w.version) continue;
            w.version = version;
            ColliderRecord& r = *w.record;
            const glm::vec3 scale = w.transform->LossyScale();
            if (scale != r.builtScale) {
                r.trigger = r.collider->IsTrigger();
                if (r.body) {
                    rebuildNeeded = true;
                } else {
                    BuildStatic(r);
                }
                continue;
            }
            if (r.body) {
                const btTransform offset = BodyPoseFromTransform(*r.body).inverse() * ColliderPose(*r.collider);
                if (SamePose(offset, r.offset)) continue;
                r.offset = offset;
                if (!r.trigger) r.body->compound->updateChildTransform(r.childIndex, offset, true);
                r.body->placed = true;
            } else {
                PlaceOwn(r, ColliderPose(*r.collider));
            }
        }
    }
    if (rebuildNeeded) {
        for (BodyRecord* b : bodies) {
            for (ColliderRecord* r : b->colliders) {
                if (r->collider->transform().LossyScale() != r->builtScale) {
                    RebuildBody(*b);
                    break;
                }
            }
        }
    }
    // A body that kept its pose and its colliders' offsets is where Bullet has it already, with its triggers.
    for (BodyRecord* b : bodies) {
        if (!b->placed) continue;
        b->placed = false;
        const btTransform& pose = b->rigid->getWorldTransform();
        for (ColliderRecord* r : b->colliders) {
            if (!r->trigger) continue;
            PlaceOwn(*r, pose * r->offset);
        }
        world.updateSingleAabb(b->rigid.get());
    }
    syncedVersion = Transform::WatchedVersion();
}

void RecordTable::WriteBack() {
    bool nested = false;
    for (BodyRecord* b : bodies) {
        // Bullet moves only dynamic bodies; a kinematic one is where the sync put it, and its transform follows
        // only when MovePosition moved it.
        if (b->kinematic && !b->movedThisStep) continue;
        b->movedThisStep = false;
        const btTransform& pose = b->rigid->getWorldTransform();
        Transform& t = b->object->transform;
        t.SetPosition(ToGlm(pose.getOrigin()));
        b->version = t.Version();
        for (ColliderRecord* r : b->colliders) {
            watches[r->dense].version = r->collider->transform().Version();
            if (!r->trigger) continue;
            PlaceOwn(*r, pose * r->offset);
        }
        world.updateSingleAabb(b->rigid.get());
    }
    // The transforms written are the bodies' and their colliders': Bullet matches every followed transform again,
    // unless a body sits below another one that moved (its transform moved with it, and the next sync places it).
    for (const BodyRecord* b : bodies) nested = nested || b->object->transform.Version() != b->version;
    if (!nested) syncedVersion = Transform::WatchedVersion();
}

}  // namespace lr::physics
