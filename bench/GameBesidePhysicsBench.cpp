// The game's own frame beside the physics engine's step, on one seeded run played by the built-in player: how much
// the game adds to what Bullet itself costs. Arg 0 measures the start of a run (speed 7), arg 1 full speed (18.4,
// the ramp's last value, held there).
//
// Each case plays the same run twice from a fresh driver with the same seed (so the frames are the same ones):
// once timed, once counting retired instructions (where the kernel lets a process count its own), because reading
// the counter is a system call that would spoil the times. The game's frame is a whole engine frame less the
// built-in player's decision; Bullet's step is its simulation alone (PhysicsWorld::SimulationObserver), which the
// game's frame includes.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/HeapCount.h"
#include "bench/GameBench.h"
#include "bench/InstructionCounter.h"
#include "game/autoplay/RunPilot.h"
#include "platform/physics/PhysicsWorld.h"
#include "runner/Character.h"

namespace {

constexpr int kFrames = 1800;  // 30 s of game time measured
constexpr float kFullSpeed = 18.4f;

// Time in microseconds, or instructions.
class Meter {
public:
    explicit Meter(const lr::bench::InstructionCounter* instructions) : counter(instructions) {}
    double Now() const {
        if (counter) return static_cast<double>(counter->Read());
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

private:
    const lr::bench::InstructionCounter* counter;
};

class SimulationMeter final : public lr::PhysicsWorld::SimulationObserver {
public:
    explicit SimulationMeter(const Meter& m) : meter(m) {}
    void BeforeSimulation() override { start = meter.Now(); }
    void AfterSimulation() override {
        const double spent = meter.Now() - start;
        if (steps) steps->push_back(spent);
    }
    std::vector<double>* steps = nullptr;  // each step's cost, while measuring

private:
    const Meter& meter;
    double start = 0.0;
};

// Marks the meter at the end of a frame: one goes just before the built-in player among the services, one just
// after, so what lies between is the player's decision.
class Mark final : public lr::EngineService {
public:
    explicit Mark(const Meter& m) : meter(m) {}
    void EndFrame() override { at = meter.Now(); }
    double at = 0.0;

private:
    const Meter& meter;
};

struct Pass {
    std::vector<double> frames;  // the game's frame, less the player
    std::vector<double> steps;   // Bullet's steps
    double player = 0.0;         // the player's decisions, in all
    bool live = true;            // the run was still being played at the end
    double allocations = 0.0;    // heap allocations a frame (the timed pass)
};

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

double Mean(const std::vector<double>& values) {
    if (values.empty()) return 0.0;
    double sum = 0.0;
    for (double v : values) sum += v;
    return sum / static_cast<double>(values.size());
}

bool Play(benchmark::State& state, bool fullSpeed, const lr::bench::InstructionCounter* counter, Pass& pass) {
    const Meter meter(counter);
    lr::HeadlessConfig config;
    config.services = true;
    config.systemMemoryMB = 4096;
    config.seed = 7;
    lr::HeadlessDriver driver(config);
    Mark before(meter);
    driver.engine().AddService(&before);
    lr::RunPilot pilot(driver.engine(), *driver.input());
    Mark after(meter);
    driver.engine().AddService(&after);
    SimulationMeter simulation(meter);
    lr::PhysicsWorld::Current()->SetSimulationObserver(&simulation);
    if (!lr::bench::StartRun(state, driver)) return false;
    if (fullSpeed) {
        lr::GameController::manager->canIncreaseGameSpeed = false;
        lr::GameController::GameSpeed = kFullSpeed;
    }
    driver.RunFor(2.0);  // past the first frames of the run, whose one-off work is not the steady state
    pass.frames.reserve(kFrames);
    pass.steps.reserve(kFrames * 2);
    simulation.steps = &pass.steps;
    const uint64_t allocationsBefore = lr::HeapAllocations();
    for (int i = 0; i < kFrames; ++i) {
        const double start = meter.Now();
        driver.Step();
        const double end = meter.Now();
        const double player = after.at - before.at;
        pass.frames.push_back(end - start - player);
        pass.player += player;
    }
    pass.allocations = static_cast<double>(lr::HeapAllocations() - allocationsBefore) / kFrames;
    simulation.steps = nullptr;
    pass.live = lr::GameController::manager && lr::GameController::manager->isInGame && lr::Character::main &&
                !lr::Character::main->Dead;
    lr::PhysicsWorld::Current()->SetSimulationObserver(nullptr);
    driver.engine().RemoveService(&after);
    driver.engine().RemoveService(&before);
    return true;
}

void BM_GameFrameBesideBulletStep(benchmark::State& state) {
    const bool fullSpeed = state.range(0) != 0;
    for (auto _ : state) {
        Pass timed;
        if (!Play(state, fullSpeed, nullptr, timed)) return;
        const lr::bench::InstructionCounter counter;
        Pass counted;
        if (counter.Available() && !Play(state, fullSpeed, &counter, counted)) return;
        if (!timed.live) state.SkipWithError("the run ended while it was measured");

        const double gameUs = Median(timed.frames);
        const double stepUs = Median(timed.steps);
        state.counters["game_us"] = gameUs;
        state.counters["bullet_step_us"] = stepUs;
        state.counters["game_per_bullet_step"] = stepUs > 0.0 ? gameUs / stepUs : 0.0;
        state.counters["steps_per_frame"] = static_cast<double>(timed.steps.size()) / kFrames;
        state.counters["player_us"] = timed.player / kFrames;
        state.counters["allocations_per_frame"] = timed.allocations;
        if (counter.Available()) {
            const double gameInstructions = Mean(counted.frames);
            const double stepInstructions = Mean(counted.steps);
            state.counters["game_instructions"] = gameInstructions;
            state.counters["bullet_step_instructions"] = stepInstructions;
            state.counters["game_per_bullet_step_instructions"] =
                stepInstructions > 0.0 ? gameInstructions / stepInstructions : 0.0;
        }
    }
}
BENCHMARK(BM_GameFrameBesideBulletStep)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
