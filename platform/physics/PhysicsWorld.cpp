#include "platform/physics/PhysicsWorld.h"

#include <cassert>

#include "platform/physics/Physics.h"
#include "platform/physics/World.h"

namespace lr {
namespace {

// The one world there may be at a time.
PhysicsWorld* currentWorld = nullptr;

constexpr glm::vec3 kDefaultGravity(0.0f, -9.81f, 0.0f);
// Read by a world when it is made; a world's own setting once it exists, and back to the default when it goes.
glm::vec3 gravitySetting = kDefaultGravity;

}  // namespace

PhysicsWorld::PhysicsWorld() : world(std::make_unique<physics::World>(gravitySetting)) {
    assert(currentWorld == nullptr && "only one PhysicsWorld may exist at a time");
    currentWorld = this;
}

PhysicsWorld::~PhysicsWorld() {
    if (Engine::HasCurrent()) Engine::Current().RemoveService(this);
    world.reset();
    currentWorld = nullptr;
    gravitySetting = kDefaultGravity;
}

PhysicsWorld* PhysicsWorld::Current() { return currentWorld; }

void PhysicsWorld::PhysicsStep(float step) { world->Step(step); }

size_t PhysicsWorld::ColliderCount() const { return world->records.ColliderCount(); }

size_t PhysicsWorld::BodyCount() const { return world->records.Bodies().size(); }

void PhysicsWorld::SetSimulationObserver(SimulationObserver* observer) { world->observer = observer; }

glm::vec3 Physics::Gravity() {
    const physics::World* live = physics::World::Current();
    return live ? live->gravity : gravitySetting;
}

void Physics::SetGravity(const glm::vec3& value) {
    gravitySetting = value;
    if (physics::World* live = physics::World::Current()) live->SetGravity(value);
}

}  // namespace lr
