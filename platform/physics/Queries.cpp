/*
 * Answers the two scene queries, the sphere sweep and the sphere overlap, on the world that is
 * current. A query first lets the record table follow moved transforms, then has the broadphase
 * hand its candidates to a visitor, which filters them and tests their shapes. Filtering goes by
 * collider record, not by Bullet object, since one rigid body may carry solid colliders of several
 * layers in a single compound. In a sweep the visitor picks the kind of cast and the callback
 * decides whether a hit counts; an overlap tests collider geometry directly, without Bullet's
 * narrow phase.
 */
#include "platform/physics/Queries.h"

#include <algorithm>

#include "platform/physics/BoxSweep.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/ColliderGeometry.h"
#include "platform/physics/LongBoxes.h"
#include "platform/physics/World.h"

namespace lr {
namespace physics {
namespace {

// A layer outside 0..31 yields no bit, so it matches no mask, not even one with all bits set, and
// the shift stays defined. Layer 5 gives 32.
uint32_t LayerBit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }

// Keeps the closest accepted hit. The filter runs twice: needsCollision drops whole Bullet
// objects, and addSingleResult drops single children of a compound that was let through for the
// sake of another child.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, uint32_t mask, bool skipTriggers,
                  const BodyRecord* skipBody)
        : ClosestConvexResultCallback(from, to), layerMask(mask), ignoreTriggers(skipTriggers), ignore(skipBody) {}

    bool Accepts(const ColliderRecord& r) const {
        // The null test matters: a static collider has a null body, so comparing it with a null
        // `ignore` would reject all static colliders.
        if (ignore && r.body == ignore) return false;
        if (ignoreTriggers && r.trigger) return false;
        return (LayerBit(r.object->layer) & layerMask) != 0;
    }

    // Replaces Bullet's own group and mask test, so the collision groups the objects were added
    // with play no part in a query.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object->getUserIndex() == kColliderOwner) {
            return Accepts(*static_cast<const ColliderRecord*>(object->getUserPointer()));
        }
        const auto* body = static_cast<const BodyRecord*>(object->getUserPointer());
        if (body == ignore) return false;
        // One acceptable solid is enough to cast against the whole body; a body without solids is
        // passed over.
        return std::any_of(body->solids.begin(), body->solids.end(),
                           [this](const ColliderRecord* r) { return Accepts(*r); });
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        // For a compound Bullet reports the child's index here; -1 stands for a shape without
        // children.
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRecord* r = ColliderAt(result.m_hitCollisionObject, child);
        // Handing back the unchanged fraction leaves the search range as it was, so a refused
        // child does not hide an accepted collider behind it.
        if (!r || !Accepts(*r)) return m_closestHitFraction;
        hitRecord = r;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    uint32_t layerMask;
    bool ignoreTriggers;
    const BodyRecord* ignore;
    // Set together with the base class's fraction, point and normal, so they describe the same
    // hit; null until a hit is accepted.
    ColliderRecord* hitRecord = nullptr;
};

// Walks the broadphase along a sweep and casts against each candidate, clipping long boxes first.
struct SweepVisitor : btBroadphaseRayCallback {
    // Fills in what Bullet's ray walk reads from the callback. A sweep by (3, 0, 4) has direction
    // (0.6, 0, 0.8) and a length limit of 5; its zero y component gets a huge inverse instead of a
    // division by zero. The two ends must differ, as their difference is normalised.
    SweepVisitor(const btSphereShape& shape, const btTransform& start, const btTransform& end, SweepCallback& sink,
                 bool wantHit)
        : castShape(shape), radius(shape.getRadius()), from(start), to(end), result(sink), wantsHit(wantHit) {
        const btVector3 delta = to.getOrigin() - from.getOrigin();
        const btVector3 direction = delta.normalized();
        for (int axis = 0; axis < 3; ++axis) {
            m_rayDirectionInverse[axis] =
                direction[axis] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[axis];
            m_signs[axis] = m_rayDirectionInverse[axis] < btScalar(0);
        }
        m_lambda_max = direction.dot(delta);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        // Once a hit is settled or touches at the very start, no later candidate can change the
        // answer, so they are turned away before their shapes are looked at.
        if (settled || result.m_closestHitFraction == btScalar(0)) return false;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!result.needsCollision(object->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = object->getCollisionShape();
        const btTransform& pose = object->getWorldTransform();
        // Boxes are settled in closed form where that is sure (Closed); the rest goes to Bullet's sweep below.
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            if (Closed(object, nullptr, static_cast<const btBoxShape&>(*shape), pose)) return true;
        } else if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            const auto& compound = static_cast<const btCompoundShape&>(*shape);
            // A body with one box collider is a compound of one child. It can be settled like a
            // bare box in the child's pose, with the child info Bullet itself would report, so
            // that the hit still resolves to the right collider.
            if (compound.getNumChildShapes() == 1 && compound.getChildShape(0)->getShapeType() == BOX_SHAPE_PROXYTYPE) {
                btCollisionWorld::LocalShapeInfo child;
                child.m_shapePart = -1;
                child.m_triangleIndex = 0;
                if (Closed(object, &child, static_cast<const btBoxShape&>(*compound.getChildShape(0)),
                           pose * compound.getChildTransform(0))) {
                    return true;
                }
            }
        }
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            btVector3 lo, hi, endLo, endHi;
            // The bounds of the whole sweep in the box's own space: the sphere's bounds at both
            // ends, merged. The path is straight, so nothing between the ends sticks out. Radius
            // 0.5 going from x = 2 to x = 6 gives 1.5 to 6.5.
            castShape.getAabb(pose.inverseTimes(from), lo, hi);
            castShape.getAabb(pose.inverseTimes(to), endLo, endHi);
            lo.setMin(endLo);
            hi.setMax(endHi);
            const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            btVector3 clipHalf, clipCenter;
            if (ClipBox(half, lo, hi, kClipMargin, clipHalf, clipCenter)) {
                btBoxShape clipped(clipHalf);
                FitMargin(clipped, clipHalf);
                const btTransform clipPose = pose * btTransform(btQuaternion::getIdentity(), clipCenter);
                // The shortened box lives only for this call, but the original object is passed
                // with it, so the hit is credited to the real collider. When ClipBox declines, the
                // full box is cast below.
                btCollisionWorld::objectQuerySingle(&castShape, from, to, object, &clipped, clipPose, result, 0);
                return true;
            }
        }
        btCollisionWorld::objectQuerySingle(&castShape, from, to, object, shape, pose, result, 0);
        return true;
    }

    // Whether the box was settled in closed form: a sure miss, or, when only whether anything is hit matters, a
    // sure hit (which ends the walk). A hit whose details are wanted is left to Bullet's sweep, so the point and
    // distance a caller gets are Bullet's to the last bit, as they always were.
    bool Closed(const btCollisionObject* object, btCollisionWorld::LocalShapeInfo* child, const btBoxShape& box,
                const btTransform& pose) {
        BoxSweepHit hit;
        switch (SweepSphereAgainstBox(from.getOrigin(), to.getOrigin(), radius, box, pose, hit)) {
            case BoxSweepResult::Miss: return true;
            case BoxSweepResult::Unsure: return false;
            case BoxSweepResult::Hit: break;
        }
        if (wantsHit) return false;
        btCollisionWorld::LocalConvexResult local(object, child, hit.normal, hit.point, hit.fraction);
        result.addSingleResult(local, true);
        // The callback refuses colliders it does not accept (a compound's child of another layer).
        settled = result.hitRecord != nullptr;
        return true;
    }

    const btSphereShape& castShape;
    btScalar radius;
    btTransform from;
    btTransform to;
    SweepCallback& result;
    bool wantsHit;
    bool settled = false;  // a hit found where only whether there is one matters
};

// Narrows the broadphase's candidates, whose bounds may be looser than the shapes, to colliders
// that truly overlap. A live collider is either a Bullet object of its own or one of a body's
// solids, never both, so none is appended twice.
struct OverlapCallback : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object->getUserIndex() == kColliderOwner) {
            Test(*static_cast<const ColliderRecord*>(object->getUserPointer()));
        } else {
            for (const ColliderRecord* r : static_cast<const BodyRecord*>(object->getUserPointer())->solids) Test(*r);
        }
        return true;
    }

    void Test(const ColliderRecord& r) {
        if (!includeTriggers && r.trigger) return;
        if (!(LayerBit(r.object->layer) & layerMask)) return;
        if (Overlaps(GeometryOf(*r.collider), center, radius)) out->push_back(r.collider);
    }

    glm::vec3 center{0.0f};
    float radius = 0.0f;
    uint32_t layerMask = 0;
    bool includeTriggers = true;
    std::vector<Collider*>* out = nullptr;
};

}  // namespace

bool SphereCast(btDbvtBroadphase& broadphase, RecordTable& records, const glm::vec3& origin, float radius,
                const glm::vec3& direction, float maxDistance, RaycastHit* hit, uint32_t layerMask, bool ignoreTriggers,
                const RigidBody* ignore) {
    const float length = glm::length(direction);
    // Written as negated comparisons so that NaN is refused along with zero and negative values; a
    // zero direction must not reach the division below.
    if (!(length > 0.0f) || !(maxDistance > 0.0f) || !(radius > 0.0f)) return false;
    records.SyncTransforms(false);
    // Only the direction's heading counts: (0, 0, 2) with a distance of 10 ends 10 units ahead,
    // not 20.
    const glm::vec3 end = origin + direction / length * maxDistance;
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(end);
    // A body that is not live has no record, so passing it excludes nothing.
    SweepCallback callback(from, to, layerMask, ignoreTriggers, ignore ? Access::RecordOf(*ignore) : nullptr);
    btSphereShape sphere(radius);
    const btQuaternion noRotation = btQuaternion::getIdentity();
    SweepVisitor visitor(sphere, btTransform(noRotation, from), btTransform(noRotation, to), callback, hit != nullptr);
    const btVector3 extent(radius, radius, radius);
    // The walk follows the path of the sphere's centre; the extents widen each candidate's bounds
    // by the radius, so that boxes the sphere only grazes are found too.
    broadphase.rayTest(from, to, visitor, -extent, extent);
    if (!callback.hasHit() || !callback.hitRecord) return false;
    if (hit) {
        hit->collider = callback.hitRecord->collider;
        hit->point = ToGlm(callback.m_hitPointWorld);
        glm::vec3 normal = ToGlm(callback.m_hitNormalWorld);
        const float normalLength = glm::length(normal);
        // A normal of zero length cannot be scaled to one, so the hit then faces straight back
        // along the cast.
        hit->normal = normalLength > 0.0f ? normal / normalLength : -direction / length;
        // The fraction runs from 0 to 1 over the sweep: 0.25 of a 10 unit cast is 2.5 units.
        hit->distance = callback.m_closestHitFraction * maxDistance;
    }
    return true;
}

int OverlapSphere(btDbvtBroadphase& broadphase, RecordTable& records, const glm::vec3& center, float radius,
                  std::vector<Collider*>& out, uint32_t layerMask, bool includeTriggers) {
    // Radius 0 is allowed and asks about a single point; negative and NaN radii find nothing.
    if (!(radius >= 0.0f)) return 0;
    records.SyncTransforms(false);
    const size_t before = out.size();
    OverlapCallback callback;
    callback.center = center;
    callback.radius = radius;
    callback.layerMask = layerMask;
    callback.includeTriggers = includeTriggers;
    callback.out = &out;
    broadphase.aabbTest(ToBt(center - glm::vec3(radius)), ToBt(center + glm::vec3(radius)), callback);
    // Counts this query's finds only: a list that grew from 3 entries to 5 returns 2.
    return static_cast<int>(out.size() - before);
}

}  // namespace physics

// --- Physics -----------------------------------------------------------------------------------------------------

bool Physics::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, float maxDistance,
                         RaycastHit* hit, uint32_t layerMask, bool ignoreTriggers, const RigidBody* ignore) {
    physics::World* world = physics::World::Current();
    // Without a world a query reports nothing found instead of failing.
    if (!world) return false;
    return physics::SphereCast(world->broadphase, world->records, origin, radius, direction, maxDistance, hit,
                               layerMask, ignoreTriggers, ignore);
}

int Physics::OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out, uint32_t layerMask,
                           bool includeTriggers) {
    physics::World* world = physics::World::Current();
    if (!world) return 0;
    return physics::OverlapSphere(world->broadphase, world->records, center, radius, out, layerMask, includeTriggers);
}

}  // namespace lr
