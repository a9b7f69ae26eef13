#pragma once
// Private to the physics library: what a PhysicsWorld holds. Bullet's world in construction order, the records of
// the colliders and bodies in it, the buffered events, and the step that ties them together.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>

#include "platform/physics/Events.h"
#include "platform/physics/LongBoxes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RecordTable.h"

namespace lr::physics {

class World {
public:
    explicit World(const glm::vec3& initialGravity);
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world of the live PhysicsWorld, or null.
    static World* Current() {
        PhysicsWorld* owner = PhysicsWorld::Current();
        return owner ? owner->world.get() : nullptr;
    }

    // One step: moved transforms into Bullet, the simulation, poses back out, then the events of the step.
    void Step(float step);
    void SetGravity(const glm::vec3& value);

    // Components joining and leaving (they call these from their activation hooks and setters).
    void Add(Collider& collider) { records.Add(collider); }
    void Remove(Collider& collider) {
        events.EndPairsOf(*Access::RecordOf(collider));
        records.Remove(collider);
    }
    void Add(RigidBody& body) { records.Add(body); }
    void Remove(RigidBody& body) { records.Remove(body); }

    // Only the colliders of different bodies meet (and what the groups allow).
    struct PairFilter : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
    };

    // Bullet, in construction order (its world goes first on destruction, after the records have left it).
    btDefaultCollisionConfiguration configuration{CollisionPools()};
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &configuration};
    PairFilter filter;
    ClippedBoxPairs clippedBoxes;
    glm::vec3 gravity;
    RecordTable records{dynamics, gravity};
    EventBuffer events;
    PhysicsWorld::SimulationObserver* observer = nullptr;

private:
    static btDefaultCollisionConstructionInfo CollisionPools();
};

}  // namespace lr::physics
