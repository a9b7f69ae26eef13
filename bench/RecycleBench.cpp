// One recycle step of the endless track: the oldest patch back to the pool, a pooled one laid at the far end.
#include <cstdint>
#include <memory>

#include <benchmark/benchmark.h>

#include "app/HeapCount.h"
#include "bench/GameBench.h"
#include "world/EnvironmentGenerator.h"

namespace {

long ResidentKilobytes() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * 4;
}

// With `recycle` false the same frames run without recycling, as the baseline to subtract.
void RunFrames(benchmark::State& state, bool recycle) {
    lr::HeadlessConfig config;
    config.services = true;
    lr::HeadlessDriver driver(config);
    if (!lr::bench::LoadGameScene(state, driver)) return;
    driver.Step();
    lr::EnvironmentGenerator& generator = *lr::EnvironmentGenerator::ins;
    // Warm up: every patch has been laid and pooled once, so containers have their final sizes.
    for (int i = 0; i < 100; ++i) {
        generator.DestoryPreviousEnvironment();
        driver.Step();
    }
    const uint64_t before = lr::HeapAllocations();
    const long residentBefore = ResidentKilobytes();
    for (auto _ : state) {
        // Each recycle is followed by a frame, so the physics work of the patches that left and joined the world
        // is counted too.
        if (recycle) generator.DestoryPreviousEnvironment();
        driver.Step();
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(lr::HeapAllocations() - before) / static_cast<double>(state.iterations());
    state.counters["resident_growth_kb"] = static_cast<double>(ResidentKilobytes() - residentBefore);
}

void BM_RecycleStepAndFrame(benchmark::State& state) { RunFrames(state, true); }
void BM_FrameWithoutRecycle(benchmark::State& state) { RunFrames(state, false); }
BENCHMARK(BM_RecycleStepAndFrame)->Unit(benchmark::kMicrosecond)->Iterations(10000);
BENCHMARK(BM_FrameWithoutRecycle)->Unit(benchmark::kMicrosecond)->Iterations(10000);

}  // namespace

BENCHMARK_MAIN();
