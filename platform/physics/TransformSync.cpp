// Following transforms: what game code moved since the last step goes into Bullet before a step or a query, and
// what the step moved comes back out to the transforms.
#include "platform/physics/RecordTable.h"

namespace lr::physics {

void RecordTable::SyncTransforms(bool applyMoves) {
    for (BodyRecord* b : bodies) {
        const Transform& t = b->object->transform;
        const bool moved = t.Version() != b->version;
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
    }
    bool rebuildNeeded = false;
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
        } else {
            PlaceOwn(r, ColliderPose(*r.collider));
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
    for (BodyRecord* b : bodies) {
        const btTransform& pose = b->rigid->getWorldTransform();
        for (ColliderRecord* r : b->colliders) {
            if (!r->trigger) continue;
            PlaceOwn(*r, pose * r->offset);
        }
        world.updateSingleAabb(b->rigid.get());
    }
}

void RecordTable::WriteBack() {
    for (BodyRecord* b : bodies) {
        const btTransform& pose = b->rigid->getWorldTransform();
        if (!b->kinematic || b->movedThisStep) {
            Transform& t = b->object->transform;
            t.SetPosition(ToGlm(pose.getOrigin()));
            b->version = t.Version();
        }
        b->movedThisStep = false;
        for (ColliderRecord* r : b->colliders) {
            watches[r->dense].version = r->collider->transform().Version();
            if (!r->trigger) continue;
            PlaceOwn(*r, pose * r->offset);
        }
        world.updateSingleAabb(b->rigid.get());
    }
}

}  // namespace lr::physics
