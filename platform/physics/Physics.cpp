#include "platform/physics/Physics.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace lr {
namespace {

PhysicsWorld* currentWorld = nullptr;

// Bullet keeps pools of contact manifolds and pair algorithms, 4096 of each by default and every one touched when the
// pool is made (about 4 MB). A run has fewer than ten touching pairs at once (the runner's colliders against what is
// near it); a pool that runs dry is topped up from the heap, so a busier scene stays correct.
btDefaultCollisionConstructionInfo CollisionPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 128;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 128;
    return info;
}

constexpr glm::vec3 kDefaultGravity(0.0f, -9.81f, 0.0f);
// Read by a world when it is made; a world's own setting once it exists.
glm::vec3 gravitySetting = kDefaultGravity;

constexpr float kMinMass = 1e-4f;
constexpr float kMinExtent = 1e-4f;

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

int MaskOf(int group) {
    switch (group) {
        case kStaticSolid: return kDynamicSolid | kBodyTrigger;
        case kStaticTrigger: return kDynamicSolid | kKinematicSolid | kBodyTrigger;
        case kKinematicSolid: return kStaticTrigger | kDynamicSolid | kBodyTrigger;
        default: return kAllGroups;
    }
}

// What a Bullet object's user index says its user pointer is.
enum OwnerKind : int { kColliderOwner = 1, kBodyOwner = 2 };

btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
glm::vec3 ToGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
btQuaternion ToBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
btTransform Pose(const glm::vec3& position, const glm::quat& rotation) {
    return btTransform(ToBt(rotation), ToBt(position));
}

template <class T>
T* Resolve(ObjectId id) {
    return static_cast<T*>(ObjectRegistry::Resolve(id));
}

// Destroy was called on the component or its object: it is still in memory until the end of the frame, but the
// engine has stopped its hooks and physics treats it as gone.
bool BeingDestroyed(const Component& component) {
    const GameObject& object = component.gameObject();
    if (object.IsDying()) return true;
    return component.Enabled() && object.ActiveInHierarchy() && !component.IsActiveAndEnabled();
}

uint32_t LayerBit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }

bool SamePose(const btTransform& a, const btTransform& b) {
    constexpr btScalar kEpsilon = 1e-5f;
    if ((a.getOrigin() - b.getOrigin()).length2() > kEpsilon * kEpsilon) return false;
    const btMatrix3x3& x = a.getBasis();
    const btMatrix3x3& y = b.getBasis();
    for (int row = 0; row < 3; ++row) {
        if ((x[row] - y[row]).length2() > kEpsilon * kEpsilon) return false;
    }
    return true;
}

// --- Long boxes ------------------------------------------------------------------------------------------------
//
// Bullet's GJK works relative to the midpoint of the two shapes' origins. A capsule standing on a floor box 40,000
// units long is then computed some 20,000 units from the origin, where single precision leaves about a millimetre:
// contacts come out tilted (a resting capsule drifts) and sphere casts miss. Both the narrowphase and the casts
// therefore see only the part of a box near the other shape: a box clipped to the other's bounds plus a wide
// margin, centred close to it. Its faces near the other shape are the real box's faces; the cut faces lie further
// away than any contact or penetration that matters.

constexpr btScalar kClipMargin = 2.0f;   // beyond the other shape's bounds, world units
constexpr btScalar kClipReach = 0.1f;    // closer than this to the box on every axis, the other may touch it
constexpr btScalar kClipMinHalf = 4.0f;  // boxes no larger than this on every axis are used as they are

// Bullet keeps a box's collision margin inside its extents; a box thinner than twice the margin needs a smaller one.
void FitMargin(btBoxShape& box, const btVector3& half) {
    const btScalar thinnest = half[half.minAxis()];
    if (thinnest < btScalar(2) * box.getMargin()) box.setMargin(thinnest * btScalar(0.5));
}

// The part of a box (half extents `half`, in its own frame) near the bounds [lo, hi] given in the same frame.
// False when the bounds are too far from the box for any contact, or the box is small enough as it is.
bool ClipBox(const btVector3& half, const btVector3& lo, const btVector3& hi, btScalar margin, btVector3& clipHalf,
             btVector3& clipCenter) {
    if (half.x() <= kClipMinHalf && half.y() <= kClipMinHalf && half.z() <= kClipMinHalf) return false;
    for (int axis = 0; axis < 3; ++axis) {
        if (lo[axis] > half[axis] + kClipReach || hi[axis] < -half[axis] - kClipReach) return false;
        const btScalar from = std::max(-half[axis], lo[axis] - margin);
        const btScalar to = std::min(half[axis], hi[axis] + margin);
        clipHalf[axis] = (to - from) * btScalar(0.5);
        clipCenter[axis] = (to + from) * btScalar(0.5);
    }
    return true;
}

// Runs Bullet's own algorithm for a pair with a box, handing it the clipped box.
class ClippedBoxAlgorithm final : public btCollisionAlgorithm {
public:
    // `clipSide`: 0 or 1 clips that side; -1 (two boxes) clips the larger one.
    ClippedBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& info, btCollisionAlgorithm* wrapped, int side)
        : btCollisionAlgorithm(info), inner(wrapped), clipSide(side) {}
    ~ClippedBoxAlgorithm() override {
        inner->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(inner);
    }

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override {
        int side = clipSide;
        if (side < 0) {
            const btVector3 half0 =
                static_cast<const btBoxShape*>(body0->getCollisionShape())->getHalfExtentsWithMargin();
            const btVector3 half1 =
                static_cast<const btBoxShape*>(body1->getCollisionShape())->getHalfExtentsWithMargin();
            side = half0[half0.maxAxis()] >= half1[half1.maxAxis()] ? 0 : 1;
        }
        const btCollisionObjectWrapper* boxWrap = side == 0 ? body0 : body1;
        const btCollisionObjectWrapper* otherWrap = side == 0 ? body1 : body0;
        const btTransform& boxPose = boxWrap->getWorldTransform();
        btVector3 lo, hi;
        otherWrap->getCollisionShape()->getAabb(boxPose.inverseTimes(otherWrap->getWorldTransform()), lo, hi);
        const btVector3 size = hi - lo;
        btVector3 clipHalf, clipCenter;
        const btVector3 half = static_cast<const btBoxShape*>(boxWrap->getCollisionShape())->getHalfExtentsWithMargin();
        if (!ClipBox(half, lo, hi, kClipMargin + size[size.maxAxis()], clipHalf, clipCenter)) {
            inner->processCollision(body0, body1, info, result);
            return;
        }
        btBoxShape clipped(clipHalf);
        FitMargin(clipped, clipHalf);
        const btTransform clipPose = boxPose * btTransform(btQuaternion::getIdentity(), clipCenter);
        btCollisionObjectWrapper clipWrap(boxWrap->m_parent, &clipped, boxWrap->getCollisionObject(), clipPose,
                                          boxWrap->m_partId, boxWrap->m_index);
        if (side == 0) {
            inner->processCollision(&clipWrap, body1, info, result);
        } else {
            inner->processCollision(body0, &clipWrap, info, result);
        }
    }

    btScalar calculateTimeOfImpact(btCollisionObject* body0, btCollisionObject* body1, const btDispatcherInfo& info,
                                   btManifoldResult* result) override {
        return inner->calculateTimeOfImpact(body0, body1, info, result);
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override { inner->getAllContactManifolds(manifolds); }

    struct CreateFunc final : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithmCreateFunc* wrapped = nullptr;
        int side = 0;
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override {
            btCollisionAlgorithm* innerAlgorithm = wrapped->CreateCollisionAlgorithm(info, body0, body1);
            void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(ClippedBoxAlgorithm));
            return new (memory) ClippedBoxAlgorithm(info, innerAlgorithm, side);
        }
    };

private:
    btCollisionAlgorithm* inner;
    int clipSide;
};

// The dispatcher's pool hands out blocks sized for Bullet's own algorithms.
static_assert(sizeof(ClippedBoxAlgorithm) <= sizeof(btConvexConvexAlgorithm));

}  // namespace

// --- The world's records ---------------------------------------------------------------------------------------

struct PhysicsWorld::Impl {
    // A collider's shape in world space, as its transform places it.
    struct Geometry {
        Collider::Shape kind = Collider::Shape::Box;
        glm::vec3 center{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 halfExtents{0.0f};  // box
        float radius = 0.0f;          // capsule, sphere
        float halfSegment = 0.0f;     // capsule: half the distance between the centres of its caps
    };

    struct BodyRecord;

    struct ColliderRecord {
        Collider* collider = nullptr;
        ObjectId id;
        GameObject* object = nullptr;
        uint32_t slot = 0;   // stable while live; pairs are keyed by it
        uint32_t dense = 0;  // position in `watches`
        BodyRecord* body = nullptr;
        bool trigger = false;  // as built into Bullet
        // The Bullet shape and what it was built from (kind and scaled dimensions), so an unchanged shape is kept.
        std::unique_ptr<btCollisionShape> shape;
        Collider::Shape shapeKind = Collider::Shape::Box;
        glm::vec3 shapeDims{-1.0f};
        glm::vec3 builtScale{1.0f};
        // Its own Bullet object: static colliders and the triggers of a body. A body's solid colliders are
        // children of the body's compound shape instead.
        std::unique_ptr<btCollisionObject> own;
        bool ownInWorld = false;
        int childIndex = -1;
        btTransform offset = btTransform::getIdentity();  // pose relative to the body
    };

    // Transform versions are polled every step; a dense array keeps that loop cheap.
    struct Watch {
        const Transform* transform;
        uint64_t version;
        ColliderRecord* record;
    };

    struct BodyRecord {
        RigidBody* body = nullptr;
        GameObject* object = nullptr;
        uint32_t slot = 0;
        uint32_t dense = 0;
        uint64_t version = 0;
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btRigidBody> rigid;
        bool inWorld = false;
        bool kinematic = false;
        std::vector<ColliderRecord*> colliders;  // every collider attached to it
        std::vector<ColliderRecord*> solids;     // by child index of the compound
        bool hasMove = false;
        bool movedThisStep = false;  // a kinematic body put in place by MovePosition: its transform follows
        glm::vec3 moveTarget{0.0f};

        // Room for a vehicle's few colliders from the start, so a body's first use mid-run does not grow them.
        BodyRecord() {
            colliders.reserve(8);
            solids.reserve(8);
        }
    };

    enum class EventType : uint8_t { TriggerEnter, TriggerStay, TriggerExit, ContactBegin, ContactEnd };

    struct Event {
        EventType type;
        ObjectId own;         // the receiving side's collider
        ObjectId other;       // the collider it met
        ObjectId ownObject;   // receivers: the collider's object ...
        ObjectId bodyObject;  // ... and its body's object, when different
        glm::vec3 point;
        glm::vec3 normal;  // from the other collider toward the receiving one
    };

    // A pair of colliders that overlapped (trigger) or touched (contact) in the last step; `lo` has the lower slot.
    struct Pair {
        uint64_t key;
        ColliderRecord* lo;
        ColliderRecord* hi;
        bool trigger;
        float distance;
        glm::vec3 point;
        glm::vec3 normal;  // from hi toward lo
    };

    struct PairFilter : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
            if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
                !(b->m_collisionFilterGroup & a->m_collisionFilterMask)) {
                return false;
            }
            // The colliders of one body never meet each other.
            const BodyRecord* bodyA = BodyOf(static_cast<const btCollisionObject*>(a->m_clientObject));
            return !bodyA || bodyA != BodyOf(static_cast<const btCollisionObject*>(b->m_clientObject));
        }
    };

    Impl();
    ~Impl();

    // Bullet, in construction order (the world goes first on destruction).
    btDefaultCollisionConfiguration configuration{CollisionPools()};
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    PairFilter filter;
    ClippedBoxAlgorithm::CreateFunc clippedBoxPairs[5];
    glm::vec3 gravity = gravitySetting;

    // Records in blocks, for a pooled patch's first activation brings colliders by the hundred: a block is one
    // allocation, and records keep their place, so handles stay valid.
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

    RecordSlots<ColliderRecord> colliderSlots;
    std::vector<Watch> watches;
    RecordSlots<BodyRecord> bodySlots;
    std::vector<BodyRecord*> bodies;

    std::vector<Pair> pairs;     // sorted by key
    std::vector<Pair> observed;  // this step's, before they become `pairs`
    std::vector<Event> pending;  // ends caused by removals, dispatched after the next step
    std::vector<Event> ends;
    std::vector<Event> begins;
    std::vector<Event> stays;
    std::vector<Event> dispatching;
    std::vector<Collider*> scratchColliders;
    std::vector<ColliderRecord*> orphans;  // the colliders of a body being removed
    bool inSimulation = false;

    // --- Geometry -----------------------------------------------------------------------------------------------
    static Geometry GeometryOf(const Collider& collider) {
        Geometry g;
        const Transform& t = collider.transform();
        g.kind = collider.shape;
        g.center = t.TransformPoint(collider.Center());
        g.rotation = t.Rotation();
        const glm::vec3 scale = glm::abs(t.LossyScale());
        switch (collider.shape) {
            case Collider::Shape::Box:
                g.halfExtents = glm::max(glm::abs(static_cast<const BoxCollider&>(collider).Size()) * scale * 0.5f,
                                         glm::vec3(kMinExtent));
                break;
            case Collider::Shape::Capsule: {
                const auto& capsule = static_cast<const CapsuleCollider&>(collider);
                g.radius = std::max(std::abs(capsule.Radius()) * std::max(scale.x, scale.z), kMinExtent);
                const float height = std::max(std::abs(capsule.Height()) * scale.y, 2.0f * g.radius);
                g.halfSegment = height * 0.5f - g.radius;
                break;
            }
            case Collider::Shape::Sphere:
                g.radius = std::max(std::abs(static_cast<const SphereCollider&>(collider).Radius()) *
                                        std::max(scale.x, std::max(scale.y, scale.z)),
                                    kMinExtent);
                break;
        }
        return g;
    }

    static Bounds BoundsOf(const Geometry& g) {
        glm::vec3 extents;
        switch (g.kind) {
            case Collider::Shape::Box: {
                const glm::mat3 r = glm::mat3_cast(g.rotation);
                extents = glm::abs(r[0]) * g.halfExtents.x + glm::abs(r[1]) * g.halfExtents.y +
                          glm::abs(r[2]) * g.halfExtents.z;
                break;
            }
            case Collider::Shape::Capsule:
                extents = glm::abs(g.rotation * glm::vec3(0.0f, g.halfSegment, 0.0f)) + glm::vec3(g.radius);
                break;
            default: extents = glm::vec3(g.radius); break;
        }
        return Bounds{g.center - extents, g.center + extents};
    }

    static bool Overlaps(const Geometry& g, const glm::vec3& point, float radius) {
        const glm::vec3 d = point - g.center;
        switch (g.kind) {
            case Collider::Shape::Box: {
                const glm::vec3 local = glm::inverse(g.rotation) * d;
                const glm::vec3 nearest = glm::clamp(local, -g.halfExtents, g.halfExtents);
                const glm::vec3 gap = local - nearest;
                return glm::dot(gap, gap) <= radius * radius;
            }
            case Collider::Shape::Capsule: {
                const glm::vec3 axis = g.rotation * glm::vec3(0.0f, 1.0f, 0.0f);
                const float along = glm::clamp(glm::dot(d, axis), -g.halfSegment, g.halfSegment);
                const glm::vec3 gap = d - axis * along;
                const float reach = radius + g.radius;
                return glm::dot(gap, gap) <= reach * reach;
            }
            default: {
                const float reach = radius + g.radius;
                return glm::dot(d, d) <= reach * reach;
            }
        }
    }

    // --- Lookups -----------------------------------------------------------------------------------------------
    static ColliderRecord* RecordOf(const Collider& collider) { return static_cast<ColliderRecord*>(collider.handle); }
    static BodyRecord* RecordOf(const RigidBody& body) { return static_cast<BodyRecord*>(body.handle); }

    static const BodyRecord* BodyOf(const btCollisionObject* object) {
        if (object->getUserIndex() == kBodyOwner) return static_cast<const BodyRecord*>(object->getUserPointer());
        return static_cast<const ColliderRecord*>(object->getUserPointer())->body;
    }

    // The collider behind a contact point's side: the object's own collider, or the compound child `index`.
    static ColliderRecord* ColliderAt(const btCollisionObject* object, int index) {
        if (object->getUserIndex() == kColliderOwner) return static_cast<ColliderRecord*>(object->getUserPointer());
        auto* body = static_cast<BodyRecord*>(object->getUserPointer());
        if (index < 0 || static_cast<size_t>(index) >= body->solids.size()) return nullptr;
        return body->solids[static_cast<size_t>(index)];
    }

    // The nearest live body on the collider's object or an ancestor.
    BodyRecord* FindBody(const Collider& collider) const {
        for (const GameObject* object = &collider.gameObject(); object; object = object->Parent()) {
            for (const auto& component : object->Components()) {
                auto* body = dynamic_cast<RigidBody*>(component.get());
                if (body && body->handle) return RecordOf(*body);
            }
        }
        return nullptr;
    }

    // --- Building Bullet objects -------------------------------------------------------------------------------
    // Makes or keeps the record's shape for the collider's current size and scale.
    void BuildShape(ColliderRecord& r) {
        const Geometry g = GeometryOf(*r.collider);
        const glm::vec3 dims = g.kind == Collider::Shape::Box ? g.halfExtents : glm::vec3(g.radius, g.halfSegment, 0);
        r.builtScale = r.collider->transform().LossyScale();
        if (r.shape && r.shapeKind == g.kind && r.shapeDims == dims) return;
        switch (g.kind) {
            case Collider::Shape::Box: {
                auto box = std::make_unique<btBoxShape>(ToBt(dims));
                FitMargin(*box, ToBt(dims));
                r.shape = std::move(box);
                break;
            }
            case Collider::Shape::Capsule:
                r.shape = std::make_unique<btCapsuleShape>(g.radius, 2.0f * g.halfSegment);
                break;
            case Collider::Shape::Sphere: r.shape = std::make_unique<btSphereShape>(g.radius); break;
        }
        r.shapeKind = g.kind;
        r.shapeDims = dims;
    }

    static btTransform ColliderPose(const Collider& collider) {
        const Transform& t = collider.transform();
        return Pose(t.TransformPoint(collider.Center()), t.Rotation());
    }

    static btTransform BodyPoseFromTransform(const BodyRecord& b) {
        const Transform& t = b.object->transform;
        return Pose(t.Position(), t.Rotation());
    }

    void RemoveOwn(ColliderRecord& r) {
        if (r.own && r.ownInWorld) world.removeCollisionObject(r.own.get());
        r.ownInWorld = false;
    }

    // Puts the record's own object into the world: a static collider, or a trigger that follows its body.
    void AddOwn(ColliderRecord& r, bool isStatic) {
        if (!r.own) r.own = std::make_unique<btCollisionObject>();
        btCollisionObject& o = *r.own;
        o.setCollisionShape(r.shape.get());
        o.setUserPointer(&r);
        o.setUserIndex(kColliderOwner);
        int group;
        if (isStatic) {
            o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                (r.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
            // Sleeping static objects are skipped by Bullet's per-step bounds update; a moved one is updated here.
            o.forceActivationState(ISLAND_SLEEPING);
            o.setWorldTransform(ColliderPose(*r.collider));
            group = r.trigger ? kStaticTrigger : kStaticSolid;
        } else {
            o.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            o.forceActivationState(DISABLE_DEACTIVATION);
            o.setWorldTransform(r.body->rigid->getWorldTransform() * r.offset);
            group = kBodyTrigger;
        }
        o.setInterpolationWorldTransform(o.getWorldTransform());
        world.addCollisionObject(&o, group, MaskOf(group));
        r.ownInWorld = true;
    }

    void BuildStatic(ColliderRecord& r) {
        RemoveOwn(r);
        r.childIndex = -1;
        BuildShape(r);
        AddOwn(r, true);
    }

    void ApplyMass(BodyRecord& b) {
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
            rigid.setMassProps(std::max(b.body->mass, kMinMass), noInertia);
        }
        rigid.setCollisionFlags(flags);
        rigid.setAngularFactor(0);
        rigid.setAngularVelocity(btVector3(0, 0, 0));
        rigid.updateInertiaTensor();
        ApplyGravity(b);
    }

    void ApplyGravity(BodyRecord& b) {
        btRigidBody& rigid = *b.rigid;
        if (b.body->useGravity && !b.kinematic) {
            rigid.setFlags(rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            rigid.setGravity(ToBt(gravity));
        } else {
            rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            rigid.setGravity(btVector3(0, 0, 0));
        }
    }

    // Rebuilds the body's compound from its solid colliders and re-adds it and its triggers to the world. Only
    // structural changes come here (colliders joining or leaving, trigger switches, sizes, mass, kinematic).
    void RebuildBody(BodyRecord& b) {
        assert(!inSimulation && "bodies change only between steps");
        if (b.inWorld) world.removeRigidBody(b.rigid.get());
        b.inWorld = false;
        btCompoundShape& compound = *b.compound;
        while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
        b.solids.clear();
        const btTransform bodyPose = BodyPoseFromTransform(b);
        for (ColliderRecord* r : b.colliders) {
            RemoveOwn(*r);
            BuildShape(*r);
            r->offset = bodyPose.inverse() * ColliderPose(*r->collider);
            if (r->trigger) {
                r->childIndex = -1;
            } else {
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

    // --- Colliders and bodies joining and leaving --------------------------------------------------------------
    // A collider or body is in the world exactly while it holds a record: it joins when it goes live and leaves
    // when it stops being live or goes away.
    template <typename C>
    static void Join(C& component) {
        if (!component.handle && currentWorld) currentWorld->impl->Add(component);
    }
    template <typename C>
    static void Leave(C& component) {
        if (component.handle && currentWorld) currentWorld->impl->Remove(component);
    }

    void Add(Collider& collider) {
        assert(!inSimulation && "colliders change only between steps");
        const uint32_t slot = colliderSlots.Take();
        ColliderRecord& r = colliderSlots[slot];
        r.collider = &collider;
        r.id = collider.Id();
        r.object = &collider.gameObject();
        r.slot = slot;
        r.trigger = collider.isTrigger;
        r.dense = static_cast<uint32_t>(watches.size());
        watches.push_back(Watch{&r.object->transform, r.object->transform.Version(), &r});
        collider.handle = &r;
        r.body = FindBody(collider);
        if (r.body) {
            r.body->colliders.push_back(&r);
            RebuildBody(*r.body);
        } else {
            BuildStatic(r);
        }
    }

    // Ends every pair of `r` now: the other side hears of it after the next step.
    void EndPairsOf(ColliderRecord& r) {
        size_t kept = 0;
        for (size_t i = 0; i < pairs.size(); ++i) {
            Pair& p = pairs[i];
            if (p.lo != &r && p.hi != &r) {
                pairs[kept++] = p;
                continue;
            }
            const bool survivorIsLo = p.hi == &r;
            ColliderRecord& survivor = survivorIsLo ? *p.lo : *p.hi;
            const glm::vec3 normal = survivorIsLo ? p.normal : -p.normal;
            pending.push_back(
                MakeEvent(p.trigger ? EventType::TriggerExit : EventType::ContactEnd, survivor, r, p.point, normal));
        }
        pairs.resize(kept);
    }

    void Remove(Collider& collider) {
        assert(!inSimulation && "colliders change only between steps");
        ColliderRecord& r = *RecordOf(collider);
        EndPairsOf(r);
        RemoveOwn(r);
        if (BodyRecord* body = r.body) {
            std::erase(body->colliders, &r);
            r.body = nullptr;
            RebuildBody(*body);
        }
        // Swap-remove from the watch list.
        const uint32_t dense = r.dense;
        watches[dense] = watches.back();
        watches[dense].record->dense = dense;
        watches.pop_back();
        collider.handle = nullptr;
        r.collider = nullptr;
        r.object = nullptr;
        r.childIndex = -1;
        colliderSlots.Give(r.slot);
    }

    // The collider's trigger flag, size or centre changed.
    void RebuildCollider(ColliderRecord& r) {
        r.trigger = r.collider->isTrigger;
        if (r.body) {
            RebuildBody(*r.body);
        } else {
            BuildStatic(r);
        }
    }

    void Add(RigidBody& body) {
        const uint32_t slot = bodySlots.Take();
        BodyRecord& b = bodySlots[slot];
        b.body = &body;
        b.object = &body.gameObject();
        b.slot = slot;
        b.kinematic = body.isKinematic;
        b.hasMove = false;
        b.movedThisStep = false;
        b.version = b.object->transform.Version();
        if (!b.compound) b.compound = std::make_unique<btCompoundShape>(false);
        if (!b.rigid) {
            btRigidBody::btRigidBodyConstructionInfo info(std::max(body.mass, kMinMass), nullptr, b.compound.get());
            info.m_friction = 0.5f;
            info.m_restitution = 0.0f;
            b.rigid = std::make_unique<btRigidBody>(info);
        }
        b.rigid->setUserPointer(&b);
        b.rigid->setUserIndex(kBodyOwner);
        const btTransform pose = BodyPoseFromTransform(b);
        b.rigid->setWorldTransform(pose);
        b.rigid->setInterpolationWorldTransform(pose);
        b.rigid->setLinearVelocity(b.kinematic ? btVector3(0, 0, 0) : ToBt(body.velocity));
        b.rigid->setInterpolationLinearVelocity(b.rigid->getLinearVelocity());
        b.rigid->clearForces();
        b.dense = static_cast<uint32_t>(bodies.size());
        bodies.push_back(&b);
        body.handle = &b;
        b.colliders.clear();
        // Take over the live colliders below it whose nearest body it now is.
        scratchColliders.clear();
        b.object->GetComponentsInChildren<Collider>(scratchColliders);
        for (Collider* collider : scratchColliders) {
            ColliderRecord* r = RecordOf(*collider);
            if (!r || FindBody(*collider) != &b) continue;
            BodyRecord* previous = r->body;
            if (previous) std::erase(previous->colliders, r);
            RemoveOwn(*r);
            r->body = &b;
            b.colliders.push_back(r);
            if (previous) RebuildBody(*previous);
        }
        scratchColliders.clear();
        RebuildBody(b);
    }

    void Remove(RigidBody& body) {
        BodyRecord& b = *RecordOf(body);
        body.velocity = ToGlm(b.rigid->getLinearVelocity());
        if (b.inWorld) world.removeRigidBody(b.rigid.get());
        b.inWorld = false;
        for (ColliderRecord* r : b.colliders) RemoveOwn(*r);
        body.handle = nullptr;
        bodies[b.dense] = bodies.back();
        bodies[b.dense]->dense = b.dense;
        bodies.pop_back();
        // Its colliders move to the next body up, or become static. The record keeps its lists' room for the next
        // body it holds (a vehicle's patch comes out of the pool again and again).
        orphans.assign(b.colliders.begin(), b.colliders.end());
        b.colliders.clear();
        b.solids.clear();
        for (ColliderRecord* r : orphans) {
            r->body = FindBody(*r->collider);
            if (r->body) {
                r->body->colliders.push_back(r);
                RebuildBody(*r->body);
            } else {
                BuildStatic(*r);
            }
        }
        b.body = nullptr;
        b.object = nullptr;
        bodySlots.Give(b.slot);
    }

    // --- Following transforms ----------------------------------------------------------------------------------
    // Puts the collider's own object (a static collider or a body's trigger) at `pose`, at rest there.
    void PlaceOwn(ColliderRecord& r, const btTransform& pose) {
        r.own->setWorldTransform(pose);
        r.own->setInterpolationWorldTransform(pose);
        world.updateSingleAabb(r.own.get());
    }

    // Brings Bullet up to date with transforms moved by game code; with `applyMoves`, also puts bodies where
    // MovePosition asked (only a step does that, queries leave it for the step).
    void SyncTransforms(bool applyMoves) {
        for (BodyRecord* b : bodies) {
            const Transform& t = b->object->transform;
            const bool moved = t.Version() != b->version;
            const bool move = applyMoves && b->hasMove;
            if (!moved && !move) continue;
            btTransform pose = BodyPoseFromTransform(*b);
            if (move) pose.setOrigin(ToBt(b->moveTarget));
            b->rigid->setWorldTransform(pose);
            // A kinematic body keeps its previous pose as the start of its motion, so Bullet derives its velocity
            // from the move and it pushes what it meets; a dynamic body is placed, keeping its velocity.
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
                r.trigger = r.collider->isTrigger;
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

    // After a step: dynamic bodies write their poses to their transforms, and their triggers follow them.
    void WriteBack() {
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

    // --- Pairs and events --------------------------------------------------------------------------------------
    static bool HasDynamicBody(const ColliderRecord& r) { return r.body && !r.body->kinematic; }

    Event MakeEvent(EventType type, const ColliderRecord& own, const ColliderRecord& other, const glm::vec3& point,
                    const glm::vec3& normal) const {
        Event e;
        e.type = type;
        e.own = own.id;
        e.other = other.id;
        e.ownObject = own.object->Id();
        e.bodyObject = own.body && own.body->object != own.object ? own.body->object->Id() : ObjectId{};
        e.point = point;
        e.normal = normal;
        return e;
    }

    void PushBoth(std::vector<Event>& out, EventType type, const Pair& p) {
        out.push_back(MakeEvent(type, *p.lo, *p.hi, p.point, p.normal));
        out.push_back(MakeEvent(type, *p.hi, *p.lo, p.point, -p.normal));
    }

    // Reads this step's overlaps and touches from Bullet's contact manifolds into `observed`, sorted by pair.
    void Observe() {
        observed.clear();
        const int manifolds = dispatcher.getNumManifolds();
        for (int m = 0; m < manifolds; ++m) {
            const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
            const int points = manifold->getNumContacts();
            if (points == 0) continue;
            const btCollisionObject* body0 = manifold->getBody0();
            const btCollisionObject* body1 = manifold->getBody1();
            for (int i = 0; i < points; ++i) {
                const btManifoldPoint& point = manifold->getContactPoint(i);
                ColliderRecord* a = ColliderAt(body0, point.m_index0);
                ColliderRecord* b = ColliderAt(body1, point.m_index1);
                if (!a || !b || a == b) continue;
                const bool trigger = a->trigger || b->trigger;
                const float distance = point.getDistance();
                if (trigger) {
                    // Triggers count real overlap only, not Bullet's contact margin.
                    if (distance > 0.0f || (!a->body && !b->body)) continue;
                } else if (!HasDynamicBody(*a) && !HasDynamicBody(*b)) {
                    continue;
                }
                const bool aIsLo = a->slot < b->slot;
                Pair p;
                p.lo = aIsLo ? a : b;
                p.hi = aIsLo ? b : a;
                p.key = (static_cast<uint64_t>(p.lo->slot) << 32) | p.hi->slot;
                p.trigger = trigger;
                p.distance = distance;
                p.point = (ToGlm(point.getPositionWorldOnA()) + ToGlm(point.getPositionWorldOnB())) * 0.5f;
                // Bullet's normal points from body1 toward body0.
                const glm::vec3 normal = ToGlm(point.m_normalWorldOnB);
                p.normal = aIsLo ? normal : -normal;
                observed.push_back(p);
            }
        }
        std::sort(observed.begin(), observed.end(), [](const Pair& x, const Pair& y) {
            return x.key != y.key ? x.key < y.key : x.distance < y.distance;
        });
        // Keep the deepest point of each pair.
        size_t kept = 0;
        for (size_t i = 0; i < observed.size(); ++i) {
            if (kept > 0 && observed[kept - 1].key == observed[i].key) continue;
            observed[kept++] = observed[i];
        }
        observed.resize(kept);
    }

    // Compares this step's pairs with the last step's and buffers the events.
    void Diff() {
        ends.clear();
        begins.clear();
        stays.clear();
        size_t i = 0;
        size_t j = 0;
        while (i < pairs.size() || j < observed.size()) {
            if (j == observed.size() || (i < pairs.size() && pairs[i].key < observed[j].key)) {
                const Pair& gone = pairs[i++];
                PushBoth(ends, gone.trigger ? EventType::TriggerExit : EventType::ContactEnd, gone);
            } else if (i == pairs.size() || observed[j].key < pairs[i].key) {
                const Pair& fresh = observed[j++];
                PushBoth(begins, fresh.trigger ? EventType::TriggerEnter : EventType::ContactBegin, fresh);
            } else {
                const Pair& before = pairs[i++];
                const Pair& now = observed[j++];
                if (before.trigger != now.trigger) {
                    PushBoth(ends, before.trigger ? EventType::TriggerExit : EventType::ContactEnd, before);
                    PushBoth(begins, now.trigger ? EventType::TriggerEnter : EventType::ContactBegin, now);
                } else if (now.trigger) {
                    PushBoth(stays, EventType::TriggerStay, now);
                }
            }
        }
        pairs.swap(observed);
    }

    // Calls one event's hook on every live component of its receivers; everything is looked up again before each
    // call, because any handler may destroy, deactivate or switch what the next one would see.
    void Deliver(const Event& e) {
        const ObjectId targets[2] = {e.ownObject, e.bodyObject};
        for (const ObjectId target : targets) {
            if (target.generation == 0) continue;
            for (size_t c = 0;; ++c) {
                auto* object = Resolve<GameObject>(target);
                if (!object || c >= object->Components().size()) break;
                Component* component = object->Components()[c].get();
                if (!component->IsActiveAndEnabled()) continue;
                auto* own = Resolve<Collider>(e.own);
                if (!own || BeingDestroyed(*own)) return;
                auto* other = Resolve<Collider>(e.other);
                if (other && BeingDestroyed(*other)) other = nullptr;
                // Only the end of a contact is told without the other side, which may be gone by then.
                if (!other && e.type != EventType::ContactEnd) return;
                switch (e.type) {
                    case EventType::TriggerEnter: component->OnTriggerEnter(*other); break;
                    case EventType::TriggerStay: component->OnTriggerStay(*other); break;
                    case EventType::TriggerExit: component->OnTriggerExit(*other); break;
                    case EventType::ContactBegin:
                        component->OnContactBegin(Contact{other, own, e.point, e.normal});
                        break;
                    case EventType::ContactEnd: component->OnContactEnd(Contact{other, own, e.point, e.normal}); break;
                }
            }
        }
    }

    void Dispatch() {
        // Handlers that remove colliders add to `pending`, which waits for the next step.
        dispatching.clear();
        dispatching.insert(dispatching.end(), pending.begin(), pending.end());
        pending.clear();
        dispatching.insert(dispatching.end(), ends.begin(), ends.end());
        dispatching.insert(dispatching.end(), begins.begin(), begins.end());
        dispatching.insert(dispatching.end(), stays.begin(), stays.end());
        for (size_t i = 0; i < dispatching.size(); ++i) Deliver(dispatching[i]);
        dispatching.clear();
    }

    void Step(float step) {
        SyncTransforms(true);
        inSimulation = true;
        world.stepSimulation(step, 0);
        inSimulation = false;
        WriteBack();
        Observe();
        Diff();
        Dispatch();
    }

    // --- Queries -----------------------------------------------------------------------------------------------
    struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
        SweepCallback(const btVector3& from, const btVector3& to, uint32_t mask, bool skipTriggers,
                      const BodyRecord* skipBody)
            : ClosestConvexResultCallback(from, to), layerMask(mask), ignoreTriggers(skipTriggers), ignore(skipBody) {}

        bool Accepts(const ColliderRecord& r) const {
            if (ignore && r.body == ignore) return false;
            if (ignoreTriggers && r.trigger) return false;
            return (LayerBit(r.object->layer) & layerMask) != 0;
        }

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (object->getUserIndex() == kColliderOwner) {
                return Accepts(*static_cast<const ColliderRecord*>(object->getUserPointer()));
            }
            const auto* body = static_cast<const BodyRecord*>(object->getUserPointer());
            if (body == ignore) return false;
            return std::any_of(body->solids.begin(), body->solids.end(),
                               [this](const ColliderRecord* r) { return Accepts(*r); });
        }

        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
            const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
            ColliderRecord* r = ColliderAt(result.m_hitCollisionObject, child);
            if (!r || !Accepts(*r)) return m_closestHitFraction;
            hitRecord = r;
            return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
        }

        uint32_t layerMask;
        bool ignoreTriggers;
        const BodyRecord* ignore;
        ColliderRecord* hitRecord = nullptr;
    };

    // Walks the broadphase along a sweep and casts against each candidate, clipping long boxes first.
    struct SweepVisitor : btBroadphaseRayCallback {
        SweepVisitor(const btConvexShape& shape, const btTransform& start, const btTransform& end, SweepCallback& sink)
            : castShape(shape), from(start), to(end), result(sink) {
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
            if (result.m_closestHitFraction == btScalar(0)) return false;
            auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (!result.needsCollision(object->getBroadphaseHandle())) return true;
            const btCollisionShape* shape = object->getCollisionShape();
            const btTransform& pose = object->getWorldTransform();
            if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
                btVector3 lo, hi, endLo, endHi;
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
                    btCollisionWorld::objectQuerySingle(&castShape, from, to, object, &clipped, clipPose, result, 0);
                    return true;
                }
            }
            btCollisionWorld::objectQuerySingle(&castShape, from, to, object, shape, pose, result, 0);
            return true;
        }

        const btConvexShape& castShape;
        btTransform from;
        btTransform to;
        SweepCallback& result;
    };

    bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, float maxDistance,
                    RaycastHit* hit, uint32_t layerMask, bool ignoreTriggers, const RigidBody* ignore) {
        const float length = glm::length(direction);
        if (!(length > 0.0f) || !(maxDistance > 0.0f) || !(radius > 0.0f)) return false;
        SyncTransforms(false);
        const glm::vec3 end = origin + direction / length * maxDistance;
        const btVector3 from = ToBt(origin);
        const btVector3 to = ToBt(end);
        SweepCallback callback(from, to, layerMask, ignoreTriggers, ignore ? RecordOf(*ignore) : nullptr);
        btSphereShape sphere(radius);
        const btQuaternion noRotation = btQuaternion::getIdentity();
        SweepVisitor visitor(sphere, btTransform(noRotation, from), btTransform(noRotation, to), callback);
        const btVector3 extent(radius, radius, radius);
        broadphase.rayTest(from, to, visitor, -extent, extent);
        if (!callback.hasHit() || !callback.hitRecord) return false;
        if (hit) {
            hit->collider = callback.hitRecord->collider;
            hit->point = ToGlm(callback.m_hitPointWorld);
            glm::vec3 normal = ToGlm(callback.m_hitNormalWorld);
            const float normalLength = glm::length(normal);
            hit->normal = normalLength > 0.0f ? normal / normalLength : -direction / length;
            hit->distance = callback.m_closestHitFraction * maxDistance;
        }
        return true;
    }

    struct OverlapCallback : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (object->getUserIndex() == kColliderOwner) {
                Test(*static_cast<const ColliderRecord*>(object->getUserPointer()));
            } else {
                for (const ColliderRecord* r : static_cast<const BodyRecord*>(object->getUserPointer())->solids) {
                    Test(*r);
                }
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

    int OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out, uint32_t layerMask,
                      bool includeTriggers) {
        if (!(radius >= 0.0f)) return 0;
        SyncTransforms(false);
        const size_t before = out.size();
        OverlapCallback callback;
        callback.center = center;
        callback.radius = radius;
        callback.layerMask = layerMask;
        callback.includeTriggers = includeTriggers;
        callback.out = &out;
        broadphase.aabbTest(ToBt(center - glm::vec3(radius)), ToBt(center + glm::vec3(radius)), callback);
        return static_cast<int>(out.size() - before);
    }

    void SetGravity(const glm::vec3& value) {
        gravity = value;
        world.setGravity(ToBt(value));
        for (BodyRecord* b : bodies) ApplyGravity(*b);
    }
};

PhysicsWorld::Impl::Impl() {
    world.setGravity(ToBt(gravity));
    // Static objects sleep, so Bullet skips them when it refreshes bounds each step; moved ones are refreshed by
    // the transform sync.
    world.setForceUpdateAllAabbs(false);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    struct ClippedPair {
        int type0, type1, side;
    };
    const ClippedPair clipped[5] = {{CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, 1},
                                    {BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, 0},
                                    {SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, 1},
                                    {BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, 0},
                                    {BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, -1}};
    for (int i = 0; i < 5; ++i) {
        clippedBoxPairs[i].wrapped = configuration.getCollisionAlgorithmCreateFunc(clipped[i].type0, clipped[i].type1);
        clippedBoxPairs[i].side = clipped[i].side;
        dispatcher.registerCollisionCreateFunc(clipped[i].type0, clipped[i].type1, &clippedBoxPairs[i]);
    }
    colliderSlots.Reserve(2048);
    watches.reserve(2048);
    bodySlots.Reserve(64);
    bodies.reserve(64);
    pairs.reserve(512);
    observed.reserve(1024);
    pending.reserve(256);
    ends.reserve(256);
    begins.reserve(256);
    stays.reserve(512);
    dispatching.reserve(1024);
    scratchColliders.reserve(64);
    orphans.reserve(64);
}

PhysicsWorld::Impl::~Impl() {
    // Everything leaves the world before its Bullet objects go, and components forget it.
    for (BodyRecord* b : bodySlots.slots) {
        if (b->rigid && b->inWorld) world.removeRigidBody(b->rigid.get());
        if (b->body) b->body->handle = nullptr;
    }
    for (ColliderRecord* r : colliderSlots.slots) {
        if (r->own && r->ownInWorld) world.removeCollisionObject(r->own.get());
        if (r->collider) r->collider->handle = nullptr;
    }
}

// --- PhysicsWorld ----------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl(std::make_unique<Impl>()) {
    assert(currentWorld == nullptr && "only one PhysicsWorld may exist at a time");
    currentWorld = this;
}

PhysicsWorld::~PhysicsWorld() {
    if (Engine::HasCurrent()) Engine::Current().RemoveService(this);
    impl.reset();
    currentWorld = nullptr;
    gravitySetting = kDefaultGravity;
}

PhysicsWorld* PhysicsWorld::Current() { return currentWorld; }

void PhysicsWorld::PhysicsStep(float step) { impl->Step(step); }

size_t PhysicsWorld::ColliderCount() const { return impl->watches.size(); }

size_t PhysicsWorld::BodyCount() const { return impl->bodies.size(); }

// --- Collider --------------------------------------------------------------------------------------------------

Collider::~Collider() { PhysicsWorld::Impl::Leave(*this); }

void Collider::OnActivate() { PhysicsWorld::Impl::Join(*this); }

void Collider::OnDeactivate() { PhysicsWorld::Impl::Leave(*this); }

void Collider::SetTrigger(bool value) { ChangeShape(isTrigger, value); }

void Collider::SetCenter(const glm::vec3& value) { ChangeShape(center, value); }

// A trigger flag, size or centre changed.
void Collider::ShapeChanged() {
    if (handle && currentWorld) currentWorld->impl->RebuildCollider(*PhysicsWorld::Impl::RecordOf(*this));
}

Bounds Collider::WorldBounds() const { return PhysicsWorld::Impl::BoundsOf(PhysicsWorld::Impl::GeometryOf(*this)); }

RigidBody* Collider::AttachedBody() const {
    if (handle) {
        const auto* body = PhysicsWorld::Impl::RecordOf(*this)->body;
        return body ? body->body : nullptr;
    }
    for (const GameObject* object = &gameObject(); object; object = object->Parent()) {
        if (RigidBody* body = object->GetComponent<RigidBody>()) return body;
    }
    return nullptr;
}

void BoxCollider::SetSize(const glm::vec3& value) { ChangeShape(size, value); }

void CapsuleCollider::SetRadius(float value) { ChangeShape(radius, value); }

void CapsuleCollider::SetHeight(float value) { ChangeShape(height, value); }

void SphereCollider::SetRadius(float value) { ChangeShape(radius, value); }

// --- RigidBody -------------------------------------------------------------------------------------------------

RigidBody::~RigidBody() { PhysicsWorld::Impl::Leave(*this); }

void RigidBody::OnActivate() { PhysicsWorld::Impl::Join(*this); }

void RigidBody::OnDeactivate() { PhysicsWorld::Impl::Leave(*this); }

void RigidBody::SetMass(float value) {
    const float clamped = std::max(value, kMinMass);
    if (mass == clamped) return;
    mass = clamped;
    if (auto* b = PhysicsWorld::Impl::RecordOf(*this)) currentWorld->impl->RebuildBody(*b);
}

void RigidBody::SetUseGravity(bool value) {
    if (useGravity == value) return;
    useGravity = value;
    if (auto* b = PhysicsWorld::Impl::RecordOf(*this)) currentWorld->impl->ApplyGravity(*b);
}

void RigidBody::SetKinematic(bool value) {
    if (isKinematic == value) return;
    isKinematic = value;
    auto* b = PhysicsWorld::Impl::RecordOf(*this);
    if (!b) return;
    b->kinematic = value;
    // A body let go starts from rest rather than with the speed its scripted motion had.
    b->rigid->setLinearVelocity(btVector3(0, 0, 0));
    currentWorld->impl->RebuildBody(*b);
}

glm::vec3 RigidBody::Velocity() const {
    if (const auto* b = PhysicsWorld::Impl::RecordOf(*this)) return ToGlm(b->rigid->getLinearVelocity());
    return velocity;
}

void RigidBody::SetVelocity(const glm::vec3& value) {
    auto* b = PhysicsWorld::Impl::RecordOf(*this);
    if (!b) {
        velocity = value;
        return;
    }
    if (b->kinematic) return;
    b->rigid->setLinearVelocity(ToBt(value));
}

void RigidBody::MovePosition(const glm::vec3& position) {
    auto* b = PhysicsWorld::Impl::RecordOf(*this);
    if (!b) {
        transform().SetPosition(position);
        return;
    }
    b->hasMove = true;
    b->moveTarget = position;
}

void RigidBody::AddForce(const glm::vec3& force, ForceMode mode) {
    auto* b = PhysicsWorld::Impl::RecordOf(*this);
    if (!b || b->kinematic) return;
    btRigidBody& rigid = *b->rigid;
    switch (mode) {
        case ForceMode::Force: rigid.applyCentralForce(ToBt(force)); break;
        case ForceMode::Acceleration: rigid.applyCentralForce(ToBt(force * std::max(mass, kMinMass))); break;
        case ForceMode::Impulse: rigid.applyCentralImpulse(ToBt(force)); break;
        case ForceMode::VelocityChange: rigid.setLinearVelocity(rigid.getLinearVelocity() + ToBt(force)); break;
    }
}

// --- Physics ---------------------------------------------------------------------------------------------------

bool Physics::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, float maxDistance,
                         RaycastHit* hit, uint32_t layerMask, bool ignoreTriggers, const RigidBody* ignore) {
    if (!currentWorld) return false;
    return currentWorld->impl->SphereCast(origin, radius, direction, maxDistance, hit, layerMask, ignoreTriggers,
                                          ignore);
}

int Physics::OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out, uint32_t layerMask,
                           bool includeTriggers) {
    if (!currentWorld) return 0;
    return currentWorld->impl->OverlapSphere(center, radius, out, layerMask, includeTriggers);
}

glm::vec3 Physics::Gravity() { return currentWorld ? currentWorld->impl->gravity : gravitySetting; }

void Physics::SetGravity(const glm::vec3& value) {
    gravitySetting = value;
    if (currentWorld) currentWorld->impl->SetGravity(value);
}

}  // namespace lr
