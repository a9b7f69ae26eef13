#pragma once
// The physics world: the engine service that simulates colliders and bodies on Bullet (the step and its rules are
// in platform/physics/Physics.h; how it is built, in docs/physics.md).

#include <cstddef>
#include <memory>

#include "platform/core/Engine.h"

namespace lr {

namespace physics {
class World;
}  // namespace physics

// One exists at a time; colliders and bodies join it when they become live (those already live when it is made
// are not picked up, so make it before the scene).
class PhysicsWorld final : public EngineService {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    static PhysicsWorld* Current();

    void PhysicsStep(float step) override;
    // Colliders and bodies being simulated.
    size_t ColliderCount() const;
    size_t BodyCount() const;

    // Told just before and just after Bullet's own part of each step (its simulation, without following the
    // transforms, writing poses back or the events), so a benchmark can set the game's frame beside the physics
    // engine underneath it. Null (the default) for none.
    class SimulationObserver {
    public:
        virtual ~SimulationObserver() = default;
        virtual void BeforeSimulation() = 0;
        virtual void AfterSimulation() = 0;
    };
    void SetSimulationObserver(SimulationObserver* observer);

private:
    friend class physics::World;
    std::unique_ptr<physics::World> world;
};

}  // namespace lr
