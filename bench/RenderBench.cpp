// The renderer on a live run: one frame of the game scene drawn offscreen at 1080x1920 (the phone's screen), with
// Mesa's software renderer where there is no GPU. Reports the frame's time with the drawing finished, the draw
// calls and instances per frame, and the heap allocations of steady frames. The built-in player runs the normal
// track (the tutorial passed), so the frames timed are a steady run rather than a death. BM_RenderScreen draws the
// screens around a run the same way: the main menu, the end panels (the revive offer, the high score, the game
// over) and the loading screen, each reached as a player reaches it. For the 2-core figure:
//   taskset -c 0,1 build/release/bench/bench_render
#include <cstdint>
#include <ctime>
#include <memory>

#include <benchmark/benchmark.h>

#include "app/HeapCount.h"
#include "art/Art.h"
#include "bench/GameBench.h"
#include "game/GameController.h"
#include "game/ProfileKeys.h"
#include "game/autoplay/RunPilot.h"
#include "platform/headless/HeadlessDriver.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/RenderView.h"
#include "platform/sdl/GlWindow.h"
#include "platform/sdl/RenderService.h"
#include "platform/services/ProfileStore.h"
#include "runner/Character.h"
#include "scenes/GameScenes.h"
#include "ui/UIManager.h"

namespace {

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// An offscreen window of `size`; none (the benchmark skipped with the reason) when the driver gives none.
std::unique_ptr<lr::GlWindow> OpenOffscreen(benchmark::State& state, glm::ivec2 size) {
    std::string error;
    lr::GlWindowConfig windowConfig;
    windowConfig.size = size;
    windowConfig.offscreen = true;
    std::unique_ptr<lr::GlWindow> window = lr::GlWindow::Create(windowConfig, error);
    if (!window) state.SkipWithError(error.c_str());
    return window;
}

// Starts `render`, drawing from `view` of the driver's loaded scene, as a service of its engine; false (the
// benchmark skipped with the reason) when it cannot start.
bool StartDrawing(benchmark::State& state, lr::RenderService& render, lr::SceneView& view, lr::HeadlessDriver& driver) {
    std::string error;
    if (!render.Init(error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    render.SetViewSource([&view, &driver] { return view.Follow(driver.engine()); });
    driver.engine().AddService(&render);
    return true;
}

// What the timed frames cost: taken as the timing starts, reported as it ends.
struct FrameCost {
    explicit FrameCost(const lr::RenderService& render)
        : frames(render.Stats().frames), allocations(lr::HeapAllocations()), cpuSeconds(ProcessCpuSeconds()) {}

    // Sets cpu_ms_per_frame, draw_calls (the last frame's), allocations_per_frame and fps.
    void Report(benchmark::State& state, const lr::RenderService& render) const {
        // Read before any counter is set: the counters' own map entries are heap allocations too.
        const uint64_t allocated = lr::HeapAllocations() - allocations;
        const double cpu = ProcessCpuSeconds() - cpuSeconds;
        const lr::RenderStats& stats = render.Stats();
        const double drawn = static_cast<double>(stats.frames - frames);
        // Every thread's processor time, the driver's rasterising threads included: steadier than the wall clock
        // on a shared machine, and what a frame costs the cores.
        state.counters["cpu_ms_per_frame"] = cpu * 1000.0 / drawn;
        state.counters["draw_calls"] = stats.drawCalls;
        state.counters["allocations_per_frame"] = static_cast<double>(allocated) / drawn;
        state.counters["fps"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }

    uint64_t frames;
    uint64_t allocations;
    double cpuSeconds;
};

// The game both benchmarks draw: with its services, on a phone of 4 GB (the full game, not the low-end one).
lr::HeadlessConfig DrawnGameConfig() {
    lr::HeadlessConfig config;
    config.services = true;
    config.systemMemoryMB = 4096;
    return config;
}

void BM_RenderFrame(benchmark::State& state) {
    const glm::ivec2 size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::unique_ptr<lr::GlWindow> window = OpenOffscreen(state, size);
    if (!window) return;
    lr::HeadlessDriver driver(DrawnGameConfig());
    lr::QualitySettings::SetQualityLevel(static_cast<int>(state.range(2)));
    lr::RunPilot pilot(driver.engine(), *driver.input());
    lr::RegisterGameArt();  // the meshes the renderer builds as it starts
    lr::RenderService render(*window, size);
    lr::SceneView view;
    if (!StartDrawing(state, render, view, driver)) return;
    // The intro is simulated without drawing, which keeps the benchmark quick; the second of run drawn after it
    // covers the renderer's first uploads and program builds.
    render.SetDrawing(false);
    if (!lr::bench::StartRun(state, driver)) return;
    render.SetDrawing(true);
    driver.RunFor(1.0);  // past the run's first frames and the renderer's first uploads
    render.Finish();
    const FrameCost cost(render);
    int worstCalls = 0;
    for (auto _ : state) {
        driver.Step();  // simulates and draws the frame
        render.Finish();
        worstCalls = std::max(worstCalls, render.Stats().drawCalls);
    }
    cost.Report(state, render);
    state.counters["draw_calls_worst"] = worstCalls;
    state.counters["instances"] = render.Stats().instances;
    state.counters["runner_down"] = lr::GameController::manager->isDied ? 1 : 0;
    driver.engine().RemoveService(&render);
}

// The screens BM_RenderScreen draws.
enum Screen : int64_t { kMainMenu, kReviveOffer, kHighScore, kGameOver, kLoading };

// The frames of one screen, reached from the game scene as a player reaches it (a run started, then ended by a
// crash where the screen comes after a run), timed with the drawing finished.
void BM_RenderScreen(benchmark::State& state) {
    const glm::ivec2 size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const auto screen = static_cast<Screen>(state.range(2));
    const std::unique_ptr<lr::GlWindow> window = OpenOffscreen(state, size);
    if (!window) return;
    lr::HeadlessDriver driver(DrawnGameConfig());
    lr::QualitySettings::SetQualityLevel(5);
    lr::RegisterGameArt();
    // Below the stored best a run ends on the game over; with none stored, on the high score.
    driver.profile()->SetFloat(lr::keys::kHighScore, screen == kHighScore ? 0.0f : 25000.0f);
    lr::RenderService render(*window, size);
    lr::SceneView view;
    if (!StartDrawing(state, render, view, driver)) return;
    // The way to the screen is simulated without drawing; the frames drawn before timing cover the renderer's
    // first uploads and program builds.
    render.SetDrawing(false);
    if (!lr::bench::LoadGameScene(state, driver)) return;
    driver.RunFor(1.5);  // the menu is up
    if (screen != kMainMenu) {
        lr::GameController::manager->StartGame();
        driver.RunUntil([] { return lr::GameController::manager->isInGame; }, 10.0);
        driver.RunFor(3.0);
        lr::Character::main->DeathPlayer("death_bounce");
        driver.RunUntil([] { return lr::IsShown(lr::UIManager::ins->revivePanel); }, 3.0);
        if (screen != kReviveOffer) {
            driver.Step();
            lr::GameController::manager->CloseRevivePanel();
            driver.Step(2);
        }
        if (screen == kLoading) lr::GameController::manager->HomeFunction();
    }
    render.SetDrawing(true);
    driver.RunFor(0.25);
    render.Finish();
    const FrameCost cost(render);
    for (auto _ : state) {
        driver.Step();
        render.Finish();
    }
    cost.Report(state, render);
    // Whether the screen was still the one asked for when the timing ended (the revive offer runs out, the loading
    // screen reloads the scene after 2.9 s).
    lr::UIManager* ui = lr::UIManager::ins;
    bool shown = false;
    if (ui) {
        switch (screen) {
            case kMainMenu: shown = lr::IsShown(ui->mainMenuPanel); break;
            case kReviveOffer: shown = lr::IsShown(ui->revivePanel); break;
            case kHighScore: shown = lr::IsShown(ui->highScorePanel); break;
            case kGameOver: shown = lr::IsShown(ui->deathPanel); break;
            case kLoading: shown = lr::IsShown(ui->loadingGamePanel); break;
        }
    }
    state.counters["on_screen"] = shown ? 1 : 0;
    driver.engine().RemoveService(&render);
}
// Width, height, screen (the Screen values above), at the richest level.
BENCHMARK(BM_RenderScreen)
    ->ArgNames({"width", "height", "screen"})
    ->ArgsProduct({{1080}, {1920}, {kMainMenu, kReviveOffer, kHighScore, kGameOver, kLoading}})
    ->ArgsProduct({{540}, {960}, {kMainMenu, kReviveOffer, kHighScore, kGameOver, kLoading}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(90)
    ->UseRealTime();

// Width, height, quality level: the richest level and the one a weak phone gets.
BENCHMARK(BM_RenderFrame)
    ->ArgNames({"width", "height", "quality"})
    ->Args({1080, 1920, 5})
    ->Args({540, 960, 5})
    ->Args({1080, 1920, 2})
    ->Args({1080, 1920, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
