// The frame loop: hook order, physics cadence, time scale and the frame-time clamp.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "support/GameFixture.h"

namespace lr::test {
namespace {

// Records services' calls into the same log as the components.
class RecordingService : public EngineService {
public:
    explicit RecordingService(std::vector<std::string>& sink) : log(sink) {}
    void BeginFrame() override { log.push_back("service:begin"); }
    void PhysicsStep(float step) override {
        log.push_back("service:simulate");
        lastStep = step;
    }
    void Render() override { log.push_back("service:render"); }
    void EndFrame() override { log.push_back("service:end"); }
    std::vector<std::string>& log;
    float lastStep = 0.0f;
};

// Schedules a call and starts a routine on its first frame, so their place in the frame shows in the log.
class OrderProbe : public HookRecorder {
public:
    const NamedCalls& Calls() const override {
        static const NamedCalls calls = NamedCalls::Of<OrderProbe>({{"Ping", &OrderProbe::Ping}});
        return calls;
    }
    void OnFirstFrame() override {
        Record("first");
        Invoke("Ping", 0.0f);
        StartRoutine(EveryFrame());
    }
    void Ping() { Record("call"); }
    Routine EveryFrame() {
        for (;;) {
            co_await NextFrame{};
            Record("routine");
        }
    }
};

class FrameTest : public GameFixture {};

TEST_F(FrameTest, HooksRunInFrameOrderAcrossSeveralPhysicsSteps) {
    RecordingService service(log);
    engine().AddService(&service);
    engine().BeginBatch();
    auto* probe = engine().CreateObject("probe")->AddComponent<OrderProbe>();
    probe->label = "probe";
    probe->log = &log;
    engine().EndBatch();

    driver.SetFrameTime(0.05);  // two physics steps per frame, 0.01 s carried over
    Step(2);
    engine().RemoveService(&service);

    const std::vector<std::string> expected = {
        "probe:create", "probe:activate",
        // frame 1
        "service:begin", "probe:first", "probe:physics", "service:simulate", "probe:physics", "service:simulate",
        "probe:frame", "probe:call", "probe:late", "service:render", "service:end",
        // frame 2: 0.01 + 0.05 = three steps
        "service:begin", "probe:physics", "service:simulate", "probe:physics", "service:simulate", "probe:physics",
        "service:simulate", "probe:frame", "probe:routine", "probe:late", "service:render", "service:end"};
    EXPECT_EQ(log, expected);
    EXPECT_FLOAT_EQ(service.lastStep, Time::kPhysicsStep);
}

TEST_F(FrameTest, PhysicsHooksSeeThePhysicsStepAsFrameTime) {
    struct Probe : Component {
        float physicsDelta = 0, frameDelta = 0;
        void OnPhysicsStep() override { physicsDelta = Time::Delta(); }
        void OnFrame() override { frameDelta = Time::Delta(); }
    };
    auto* probe = engine().CreateObject("probe")->AddComponent<Probe>();
    driver.SetFrameTime(0.03);
    Step();
    EXPECT_FLOAT_EQ(probe->physicsDelta, 0.02f);
    EXPECT_FLOAT_EQ(probe->frameDelta, 0.03f);
}

// One run of two real seconds at 60 frames a second under a given time scale.
struct ScaleCase {
    float scale;
    double gameSeconds;     // game time after two real seconds
    uint64_t physicsSteps;  // steps after two real seconds
    double gameWaitEndsAt;  // real time at which a 1 s game-time wait and a 1 s delayed call end; < 0: never
};

class TimeScaleTest : public GameFixture, public ::testing::WithParamInterface<ScaleCase> {};

class TimingProbe : public Component {
public:
    double gameWaitDone = -1, realWaitDone = -1, callDone = -1;
    const NamedCalls& Calls() const override {
        static const NamedCalls calls = NamedCalls::Of<TimingProbe>({{"Called", &TimingProbe::Called}});
        return calls;
    }
    void OnFirstFrame() override {
        StartRoutine(GameWait());
        StartRoutine(RealWait());
        Invoke("Called", 1.0f);
    }
    void Called() { callDone = Time::RealNow(); }
    Routine GameWait() {
        co_await WaitSeconds{1.0f};
        gameWaitDone = Time::RealNow();
    }
    Routine RealWait() {
        co_await WaitRealSeconds{1.0f};
        realWaitDone = Time::RealNow();
    }
};

TEST_P(TimeScaleTest, ScalesGameTimePhysicsWaitsAndCallsButNotRealTime) {
    const ScaleCase& c = GetParam();
    Time::SetScale(c.scale);
    auto* probe = engine().CreateObject("probe")->AddComponent<TimingProbe>();
    const uint64_t stepsBefore = engine().PhysicsStepCount();
    Step(120);

    EXPECT_NEAR(Time::Now(), c.gameSeconds, 1e-6);
    EXPECT_NEAR(Time::RealNow(), 2.0, 1e-9);
    EXPECT_FLOAT_EQ(Time::Delta(), static_cast<float>(c.scale / 60.0));
    EXPECT_FLOAT_EQ(Time::UnscaledDelta(), 1.0f / 60.0f);
    EXPECT_EQ(engine().PhysicsStepCount() - stepsBefore, c.physicsSteps);
    // Waits end in the first frame whose clock reached them (first frame starts the waits at 1/60 s).
    const double frame = 1.0 / 60.0;
    EXPECT_NEAR(probe->realWaitDone, 1.0 + frame, frame + 1e-9);
    if (c.gameWaitEndsAt < 0) {
        EXPECT_LT(probe->gameWaitDone, 0);
        EXPECT_LT(probe->callDone, 0);
    } else {
        EXPECT_NEAR(probe->gameWaitDone, c.gameWaitEndsAt, frame + 1e-9);
        EXPECT_NEAR(probe->callDone, c.gameWaitEndsAt, frame + 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, TimeScaleTest,
                         ::testing::Values(ScaleCase{0.0f, 0.0, 0, -1}, ScaleCase{0.7f, 1.4, 70, 1.0 / 0.7 + 1 / 60.0},
                                           ScaleCase{1.0f, 2.0, 100, 1.0 + 1 / 60.0}));

TEST_F(FrameTest, LongFramesAreClampedForGameTimeButNotForRealTime) {
    engine().Frame(1.0);
    EXPECT_FLOAT_EQ(Time::Delta(), Time::kMaxFrameTime);
    EXPECT_NEAR(Time::Now(), Time::kMaxFrameTime, 1e-6);
    EXPECT_DOUBLE_EQ(Time::RealNow(), 1.0);
    EXPECT_EQ(engine().PhysicsStepCount(), 16u);  // 0.333 s holds 16 whole steps
}

TEST_F(FrameTest, FocusAndPauseReachActiveComponentsOnly) {
    auto* awake = engine().CreateObject("awake")->AddComponent<HookRecorder>();
    GameObject* hidden = engine().CreateObject("hidden");
    auto* sleeping = hidden->AddComponent<HookRecorder>();
    for (HookRecorder* r : {awake, sleeping}) r->log = &log;
    awake->label = "awake";
    sleeping->label = "hidden";
    hidden->SetActive(false);
    log.clear();

    engine().SetFocus(false);
    engine().SetPaused(true);
    engine().SetPaused(false);
    engine().SetFocus(true);
    EXPECT_EQ(log, (std::vector<std::string>{"awake:blur", "awake:pause", "awake:resume", "awake:focus"}));
}

// Services hear when they join and leave, once each; at the engine's end the ones still there leave, after the last
// object's hooks, last added first.
TEST(EngineServices, HearWhenTheyJoinAndLeaveAndAtTheEnginesEnd) {
    struct Member : EngineService {
        Member(std::vector<std::string>& sink, std::string label) : log(sink), name(std::move(label)) {}
        void OnAdded(Engine& /*engine*/) override { log.push_back(name + ":added"); }
        void OnRemoved(Engine& /*engine*/) override { log.push_back(name + ":removed"); }
        std::vector<std::string>& log;
        std::string name;
    };
    std::vector<std::string> log;
    Member first(log, "first");
    Member second(log, "second");
    Member third(log, "third");
    {
        Engine engine;
        auto* recorder = engine.CreateObject("object")->AddComponent<HookRecorder>();
        recorder->label = "object";
        recorder->log = &log;
        engine.AddService(&first);
        engine.AddService(&first);  // already there
        engine.AddService(&second);
        engine.AddService(&third);
        engine.RemoveService(&second);
        engine.RemoveService(&second);  // no longer there
        log.push_back("end");
    }
    EXPECT_EQ(log,
              (std::vector<std::string>{"first:added", "second:added", "third:added", "second:removed", "end",
                                        "object:deactivate", "object:destroyed", "third:removed", "first:removed"}));
}

}  // namespace
}  // namespace lr::test
