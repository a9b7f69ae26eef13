// The frame loop's own cost: 5,000 components, of which 1,000 have a frame hook.
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/headless/HeadlessDriver.h"

namespace {

// The hook is a single addition, so the timing is mostly the loop's own work.
class Ticking : public lr::Component {
public:
    float value = 0;
    void OnFrame() override { value += 1.0f; }
};

// Overrides no frame hook: it adds to the component count only.
class Idle : public lr::Component {
public:
    float value = 0;
};

void BM_FrameLoop(benchmark::State& state) {
    lr::HeadlessDriver driver;
    lr::Engine& engine = driver.engine();
    const int ticking = 1000;
    const int idle = 4000;
    engine.BeginBatch();
    for (int i = 0; i < ticking + idle; ++i) {
        lr::GameObject* object = engine.CreateObject("object");
        // Every fifth object ticks: i = 0, 5, ... 4995 makes 1,000, spread evenly among the 4,000
        // idle ones.
        if (i % 5 == 0) {
            object->AddComponent<Ticking>();
        } else {
            object->AddComponent<Idle>();
        }
    }
    engine.EndBatch();
    // Two frames run untimed first, which keeps any first-frame work out of the result.
    driver.Step(2);
    for (auto _ : state) {
        engine.Frame(1.0 / 60.0);
    }
    state.counters["components"] = ticking + idle;
}
BENCHMARK(BM_FrameLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
