// Coins and power-ups in the running game scene: a steady frame with hundreds of coins on the track, played by the
// built-in player (which collects them); the frame in which double coins start, when every coin on the track
// shows its pair; and the frame in which the magnet pulls a row of coins and collects the nearest (each coin
// written through to the profile). Each frame is timed on its own; the counters give the median and the worst in
// microseconds (wall clock; and the worst in the main thread's own processor time, which the machine's other work
// does not inflate), and the heap allocations a frame.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/HeapCount.h"
#include "bench/GameBench.h"
#include "game/autoplay/RunPilot.h"
#include "pickups/Coins.h"
#include "pickups/CoinsRotation.h"
#include "pickups/PowerUpsManager.h"
#include "runner/Character.h"
#include "world/EnvironmentGenerator.h"

namespace {

using Clock = std::chrono::steady_clock;

// How many coins the laid patches show, after each gets extra rows: copies of its own first row in the other lanes,
// spread along the patch.
int AddCoinRows(lr::Engine& engine, int rowsPerPatch) {
    lr::EnvironmentGenerator& generator = *lr::EnvironmentGenerator::ins;
    for (const lr::Ref<lr::GameObject>& patch : generator.activeEnvironments) {
        std::vector<lr::CoinsRotation*> rows;
        patch->GetComponentsInChildren(rows);
        if (rows.empty()) continue;
        const lr::GameObject& row = rows.front()->gameObject();
        for (int i = 0; i < rowsPerPatch; ++i) {
            lr::GameObject* copy = engine.Instantiate(row, row.Parent());
            const glm::vec3 at = row.transform.LocalPosition();
            copy->transform.SetLocalPosition(
                {at.x + static_cast<float>(i % 3 - 1) * 3.0f, at.y, at.z + static_cast<float>(i / 3) * 16.0f - 20.0f});
        }
    }
    int shown = 0;
    for (const lr::Ref<lr::GameObject>& patch : generator.activeEnvironments) {
        std::vector<lr::Coins*> coins;
        patch->GetComponentsInChildren(coins);
        shown += static_cast<int>(coins.size());
    }
    return shown;
}

// The main thread's processor time, microseconds: a frame's own work, without the time the machine gave other
// processes meanwhile (the build machine is shared).
double ThreadMicros() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) * 1e-3;
}

struct Frames {
    struct Start {
        Clock::time_point wall;
        double cpu;
    };
    std::vector<double> wall, cpu;
    void Reserve(size_t count) {
        wall.reserve(count);
        cpu.reserve(count);
    }
    static Start Now() { return {Clock::now(), ThreadMicros()}; }
    void Add(const Start& start) {
        wall.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start.wall).count());
        cpu.push_back(ThreadMicros() - start.cpu);
    }
    static double At(std::vector<double> values, double fraction) {
        std::sort(values.begin(), values.end());
        return values[std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())))];
    }
    void Report(benchmark::State& state) {
        if (wall.empty()) return;
        state.counters["median_us"] = At(wall, 0.5);
        state.counters["p99_us"] = At(wall, 0.99);
        state.counters["worst_us"] = At(wall, 1.0);
        state.counters["cpu_worst_us"] = At(cpu, 1.0);
    }
};

struct Scene {
    lr::HeadlessDriver driver;
    std::unique_ptr<lr::RunPilot> pilot;
    int coins = 0;

    static lr::HeadlessConfig Config() {
        lr::HeadlessConfig config;
        config.services = true;
        config.systemMemoryMB = 4096;
        return config;
    }
    Scene() : driver(Config()) {}

    bool Start(benchmark::State& state, bool withPilot) {
        if (withPilot) pilot = std::make_unique<lr::RunPilot>(driver.engine(), *driver.input());
        if (!lr::bench::StartRun(state, driver)) return false;
        coins = AddCoinRows(driver.engine(), 12);
        // Past the first seconds among the coins: the delayed calls of their resets and the physics records of the
        // new rows have reached their sizes.
        driver.RunFor(8.0);
        return true;
    }
};

// A steady run among hundreds of coins, collected as the player meets them; with the argument 1 the magnet is on
// all the while, pulling them in (and the collected ones following the runner until their reset).
void BM_FrameAmongHundredsOfCoins(benchmark::State& state) {
    Scene scene;
    if (!scene.Start(state, true)) return;
    const bool magnet = state.range(0) == 1;
    lr::Character& runner = *lr::Character::main;
    if (magnet) {
        lr::PowerUpsManager::ins->magnetTime = 1e6f;  // it lasts the whole benchmark
        runner.EnableMagnet();
        scene.driver.RunFor(5.0);
    }
    Frames frames;
    frames.Reserve(static_cast<size_t>(state.max_iterations));
    const int32_t before = lr::GameController::manager->Coin;
    const uint64_t allocations = lr::HeapAllocations();
    for (auto _ : state) {
        const Frames::Start start = Frames::Now();
        scene.driver.Step();
        frames.Add(start);
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(lr::HeapAllocations() - allocations) / static_cast<double>(state.iterations());
    frames.Report(state);
    state.counters["coins_on_track"] = scene.coins;
    state.counters["coins_collected"] = lr::GameController::manager->Coin - before;
}
BENCHMARK(BM_FrameAmongHundredsOfCoins)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(10000);

// The frame in which double coins start: every coin on the track sets up its pair and starts to hop.
void BM_FrameDoubleCoinsStart(benchmark::State& state) {
    Scene scene;
    if (!scene.Start(state, false)) return;
    lr::GameController::GameSpeed = 0.0f;  // the runner stands, so the same coins stay on the track
    lr::GameController::manager->canIncreaseGameSpeed = false;
    lr::Character& runner = *lr::Character::main;
    Frames frames;
    frames.Reserve(static_cast<size_t>(state.max_iterations));
    uint64_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        runner.Disable2XCoins();
        scene.driver.Step(12);  // the pairs come down and the last hop ends
        runner.Enable2XCoins();
        const uint64_t at = lr::HeapAllocations();
        state.ResumeTiming();
        const Frames::Start start = Frames::Now();
        scene.driver.Step();
        frames.Add(start);
        allocations += lr::HeapAllocations() - at;
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    frames.Report(state);
    state.counters["coins_on_track"] = scene.coins;
}
BENCHMARK(BM_FrameDoubleCoinsStart)->Unit(benchmark::kMicrosecond)->Iterations(300);

// The frame in which the magnet, just on, pulls a row of ten coins laid around the runner from 1 to 4.2 units
// away, and collects the three or four within 2.
void BM_FrameMagnetPullsARow(benchmark::State& state) {
    Scene scene;
    if (!scene.Start(state, false)) return;
    lr::GameController::GameSpeed = 0.0f;
    lr::GameController::manager->canIncreaseGameSpeed = false;
    lr::Character& runner = *lr::Character::main;
    // Rows not yet collected, each used once.
    std::vector<lr::CoinsRotation*> rows;
    for (const lr::Ref<lr::GameObject>& patch : lr::EnvironmentGenerator::ins->activeEnvironments) {
        patch->GetComponentsInChildren(rows);
    }
    size_t next = 0;
    Frames frames;
    frames.Reserve(static_cast<size_t>(state.max_iterations));
    uint64_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        runner.DisableMagnet();
        scene.driver.Step(2);
        while (next < rows.size()) {
            bool fresh = true;
            for (const lr::Ref<lr::GameObject>& coin : rows[next]->coinsInList) {
                fresh = fresh && !coin->GetComponent<lr::Coins>()->Collected();
            }
            if (fresh) break;
            ++next;
        }
        if (next == rows.size()) {
            state.SkipWithError("ran out of uncollected rows");
            break;
        }
        const glm::vec3 at = runner.transform().Position();
        const std::vector<lr::Ref<lr::GameObject>>& coins = rows[next++]->coinsInList;
        for (size_t i = 0; i < coins.size(); ++i) {
            const float angle = static_cast<float>(i) * 0.6f;
            const float distance = 1.0f + 0.35f * static_cast<float>(i);
            coins[i]->transform.SetPosition(at +
                                            glm::vec3(std::sin(angle) * distance, 0.0f, std::cos(angle) * distance));
        }
        runner.EnableMagnet();
        const uint64_t before = lr::HeapAllocations();
        state.ResumeTiming();
        const Frames::Start start = Frames::Now();
        scene.driver.Step();
        frames.Add(start);
        allocations += lr::HeapAllocations() - before;
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    frames.Report(state);
}
BENCHMARK(BM_FrameMagnetPullsARow)->Unit(benchmark::kMicrosecond)->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
