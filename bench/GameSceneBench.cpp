// The game scene running headless: one frame of a live run (runner, camera, run controller, physics, input).
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include <benchmark/benchmark.h>

#include "game/GameController.h"
#include "platform/headless/HeadlessDriver.h"
#include "scenes/GameScenes.h"

// Every heap allocation of the process is counted, so the benchmark can report those made by steady frames.
namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }

namespace {

void BM_GameSceneFrame(benchmark::State& state) {
    std::string error;
    std::optional<lr::SceneContent> content = lr::LoadSceneContent(error);
    if (!content) {
        state.SkipWithError(error.c_str());
        return;
    }
    lr::HeadlessConfig config;
    config.services = true;
    config.systemMemoryMB = 4096;
    lr::HeadlessDriver driver(config);
    lr::RegisterScenes(driver.engine(), std::make_shared<const lr::SceneContent>(std::move(*content)));
    driver.engine().LoadScene(lr::kGameSceneIndex);
    driver.Step();
    lr::GameController::manager->StartGame();
    driver.RunUntil([] { return lr::GameController::manager->isInGame; }, 10.0);
    driver.RunFor(2.0);  // past the first frames of the run, whose one-off work is not the steady state
    const long before = allocations.load();
    for (auto _ : state) {
        driver.Step();
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
    state.counters["score"] = lr::GameController::manager->Score;
}
BENCHMARK(BM_GameSceneFrame)->Unit(benchmark::kMicrosecond)->Iterations(20000);

}  // namespace

BENCHMARK_MAIN();
