// What sound costs a frame: the game scene's steady run without an audio service, with the service keeping the
// sources' state (the headless default and the game's own work for every sound), and with the headless mixer
// decoding and mixing every frame (what `--audio-out` adds); and the service's frame step alone with a busy mix.
// Each counts heap allocations a frame: none is the rule.
#include <cstdint>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "app/HeapCount.h"
#include "bench/GameBench.h"
#include "game/SoundManager.h"
#include "game/autoplay/RunPilot.h"
#include "platform/core/GameObject.h"
#include "platform/services/audio/AudioSource.h"
#include "scenes/Assets.h"

namespace {

// Arg 0: no audio service; 1: the service keeping state; 2: the service mixing every frame.
void BM_RunFrameWithSound(benchmark::State& state) {
    lr::HeadlessConfig config;
    config.services = true;
    config.systemMemoryMB = 4096;
    config.audio = state.range(0) > 0;
    config.audioMix = state.range(0) > 1;
    lr::HeadlessDriver driver(config);
    lr::RunPilot pilot(driver.engine(), *driver.input());
    if (!lr::bench::StartRun(state, driver)) return;
    driver.RunFor(2.0);
    const uint64_t before = lr::HeapAllocations();
    for (auto _ : state) driver.Step();
    state.counters["allocations_per_frame"] =
        static_cast<double>(lr::HeapAllocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RunFrameWithSound)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Iterations(6000);

// The service's frame step with the gameplay track and eight effects sounding (looping, so they last), state only
// (arg 0) or mixed (arg 1).
void BM_AudioServiceFrame(benchmark::State& state) {
    lr::HeadlessConfig config;
    config.services = true;
    config.audioMix = state.range(0) > 0;
    lr::HeadlessDriver driver(config);
    lr::AudioService& audio = *driver.audio();
    const std::filesystem::path assets = lr::AssetFolder();
    auto* music = driver.engine().CreateObject("Music")->AddComponent<lr::AudioSource>();
    music->clip = audio.Load("gameplay", (assets / "music/gameplay.ogg").string(), lr::ClipKind::Music);
    music->loop = true;
    music->Play();
    for (int i = 0; i < 8; ++i) {
        auto* effect = driver.engine().CreateObject("Effect")->AddComponent<lr::AudioSource>();
        effect->clip = audio.Load("coin", (assets / "sounds/coin.ogg").string(), lr::ClipKind::Effect);
        effect->loop = true;
        effect->Play();
    }
    driver.Step(60);
    const uint64_t before = lr::HeapAllocations();
    for (auto _ : state) audio.EndFrame();
    state.counters["allocations_per_frame"] =
        static_cast<double>(lr::HeapAllocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AudioServiceFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(6000);

}  // namespace

BENCHMARK_MAIN();
