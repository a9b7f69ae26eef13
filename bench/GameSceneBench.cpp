// The game scene running headless: one frame of a live run (runner, camera, run controller, physics, input).
#include <cstdint>
#include <memory>

#include <benchmark/benchmark.h>

#include "app/HeapCount.h"
#include "game/GameController.h"
#include "platform/headless/HeadlessDriver.h"
#include "scenes/GameScenes.h"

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
