#include "platform/physics/World.h"

namespace lr::physics {

// Bullet keeps pools of contact manifolds and pair algorithms, 4096 of each by default and every one touched when the
// pool is made (about 4 MB). A run has fewer than ten touching pairs at once (the runner's colliders against what is
// near it); a pool that runs dry is topped up from the heap, so a busier scene stays correct.
btDefaultCollisionConstructionInfo World::CollisionPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 128;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 128;
    return info;
}

bool World::PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
        !(b->m_collisionFilterGroup & a->m_collisionFilterMask)) {
        return false;
    }
    // The colliders of one body never meet each other.
    const BodyRecord* bodyA = BodyOf(static_cast<const btCollisionObject*>(a->m_clientObject));
    return !bodyA || bodyA != BodyOf(static_cast<const btCollisionObject*>(b->m_clientObject));
}

World::World(const glm::vec3& initialGravity) : gravity(initialGravity) {
    dynamics.setGravity(ToBt(gravity));
    // Static objects sleep, so Bullet skips them when it refreshes bounds each step; moved ones are refreshed by the
    // transform sync.
    dynamics.setForceUpdateAllAabbs(false);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    clippedBoxes.Register(configuration, dispatcher);
}

void World::Step(float step) {
    records.SyncTransforms(true);
    records.inSimulation = true;
    if (observer) observer->BeforeSimulation();
    dynamics.stepSimulation(step, 0);
    if (observer) observer->AfterSimulation();
    records.inSimulation = false;
    records.WriteBack();
    events.Collect(dispatcher);
    events.Dispatch();
}

void World::SetGravity(const glm::vec3& value) {
    gravity = value;
    dynamics.setGravity(ToBt(value));
    for (BodyRecord* b : records.Bodies()) records.ApplyGravity(*b);
}

}  // namespace lr::physics
