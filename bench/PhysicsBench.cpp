// The physics step on a track like the game's: 600 static boxes (floor tiles and side-lane obstacles), 300 trigger
// boxes (coins in the runner's lane) and the runner, a dynamic capsule with a trigger capsule moved forward with
// MovePosition every step. Also the runner's ground check, one sphere cast a frame.
#include <cstdint>

#include <benchmark/benchmark.h>

#include "app/HeapCount.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/headless/HeadlessDriver.h"
#include "platform/physics/Physics.h"

namespace {

constexpr float kTrackLength = 1000.0f;
constexpr float kSpeed = 14.0f;  // units per second, twice the game's starting speed
constexpr int kGroundLayer = 8;

// Runs forward like the game's runner: MovePosition every step, back to the start at the end of the track.
class Runner : public lr::Component {
public:
    lr::RigidBody* body = nullptr;
    int coins = 0;

    void OnPhysicsStep() override {
        glm::vec3 p = transform().Position();
        p.z += kSpeed * lr::Time::Delta();
        if (p.z > kTrackLength - 10.0f) p.z = 10.0f;
        body->MovePosition(p);
    }
    void OnTriggerEnter(lr::Collider& /*other*/) override { ++coins; }
};

struct Track {
    lr::HeadlessDriver driver;
    lr::PhysicsWorld world;
    Runner* runner = nullptr;

    Track() {
        driver.SetFrameTime(lr::Time::kPhysicsStep);
        lr::Engine& engine = driver.engine();
        engine.AddService(&world);
        engine.BeginBatch();
        // 100 floor tiles and 500 obstacles in the side lanes: 600 static boxes.
        for (int i = 0; i < 100; ++i) {
            lr::GameObject* tile = engine.CreateObject("tile");
            tile->layer = kGroundLayer;
            tile->transform.SetPosition({0.0f, -0.5f, 5.0f + 10.0f * static_cast<float>(i)});
            tile->AddComponent<lr::BoxCollider>()->SetSize({9.0f, 1.0f, 10.0f});
        }
        for (int i = 0; i < 500; ++i) {
            lr::GameObject* obstacle = engine.CreateObject("obstacle");
            const float side = i % 2 == 0 ? -3.0f : 3.0f;
            obstacle->transform.SetPosition({side, 1.0f, 4.0f * static_cast<float>(i / 2)});
            obstacle->AddComponent<lr::BoxCollider>()->SetSize({2.0f, 2.0f, 1.0f});
        }
        // 300 coins in the middle lane.
        for (int i = 0; i < 300; ++i) {
            lr::GameObject* coin = engine.CreateObject("coin");
            coin->transform.SetPosition({0.0f, 1.0f, 3.33f * static_cast<float>(i)});
            auto* box = coin->AddComponent<lr::BoxCollider>();
            box->SetSize({0.6f, 0.6f, 0.2f});
            box->SetTrigger(true);
        }
        lr::GameObject* runnerObject = engine.CreateObject("runner");
        runnerObject->transform.SetPosition({0.0f, 0.0f, 10.0f});
        auto* body = runnerObject->AddComponent<lr::RigidBody>();
        auto* solid = runnerObject->AddComponent<lr::CapsuleCollider>();
        solid->SetRadius(0.4f);
        solid->SetCenter({0.0f, 1.0f, 0.0f});
        auto* hitVolume = runnerObject->AddComponent<lr::CapsuleCollider>();
        hitVolume->SetRadius(0.45f);
        hitVolume->SetHeight(1.9f);
        hitVolume->SetCenter({0.0f, 0.95f, 0.0f});
        hitVolume->SetTrigger(true);
        runner = runnerObject->AddComponent<Runner>();
        runner->body = body;
        engine.EndBatch();
        // Settle, and run once along the whole track so every pair the run meets has been seen.
        driver.Step(static_cast<int>(kTrackLength / kSpeed / lr::Time::kPhysicsStep) + 10);
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Track track;
    const uint64_t stepsBefore = track.driver.engine().PhysicsStepCount();
    const uint64_t allocationsBefore = lr::HeapAllocations();
    const int coinsBefore = track.runner->coins;
    for (auto _ : state) {
        track.driver.Step();  // one frame of 0.02 s: exactly one physics step
    }
    // Read before any counter is set: the counters' own map entries are heap allocations too.
    const uint64_t allocations = lr::HeapAllocations() - allocationsBefore;
    const double steps = static_cast<double>(track.driver.engine().PhysicsStepCount() - stepsBefore);
    state.counters["colliders"] = static_cast<double>(track.world.ColliderCount());
    state.counters["allocs/step"] = static_cast<double>(allocations) / steps;
    state.counters["coins/s"] = static_cast<double>(track.runner->coins - coinsBefore) / (steps * 0.02);
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

void BM_GroundCheck(benchmark::State& state) {
    Track track;
    lr::RigidBody* body = track.runner->body;
    const uint64_t allocationsBefore = lr::HeapAllocations();
    int hits = 0;
    for (auto _ : state) {
        const glm::vec3 origin = track.runner->transform().Position() + glm::vec3(0.0f, 0.75f, 0.0f);
        lr::RaycastHit hit;
        hits += lr::Physics::SphereCast(origin, 0.1f, {0.0f, -1.0f, 0.0f}, 1.1f, &hit, 1u << kGroundLayer, true, body);
    }
    benchmark::DoNotOptimize(hits);
    state.counters["allocs/cast"] =
        static_cast<double>(lr::HeapAllocations() - allocationsBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GroundCheck)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
