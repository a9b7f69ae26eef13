// The game scene running headless: one frame of a live run (runner, camera, run controller, physics, input), played
// by the built-in player so the frames are a steady run on the normal track.
#include <cstdint>
#include <memory>

#include <benchmark/benchmark.h>

#include "app/HeapCount.h"
#include "bench/GameBench.h"
#include "game/autoplay/RunPilot.h"

namespace {

void BM_GameSceneFrame(benchmark::State& state) {
    lr::HeadlessConfig config;
    config.services = true;
    config.systemMemoryMB = 4096;
    lr::HeadlessDriver driver(config);
    lr::RunPilot pilot(driver.engine(), *driver.input());
    if (!lr::bench::StartRun(state, driver)) return;
    driver.RunFor(2.0);  // past the first frames of the run, whose one-off work is not the steady state
    const uint64_t before = lr::HeapAllocations();
    for (auto _ : state) {
        driver.Step();
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(lr::HeapAllocations() - before) / static_cast<double>(state.iterations());
    state.counters["score"] = lr::GameController::manager->Score;
}
BENCHMARK(BM_GameSceneFrame)->Unit(benchmark::kMicrosecond)->Iterations(20000);

}  // namespace

BENCHMARK_MAIN();
