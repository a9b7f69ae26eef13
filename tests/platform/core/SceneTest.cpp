// Scenes by build index: loading, reloading, kept-alive objects and static fields.
#include "platform/core/Engine.h"
#include "support/GameFixture.h"

namespace lr::test {
namespace {

// Counts its frames in an instance field and its whole life in a static one.
class RunState : public Component {
public:
    static inline int totalFrames = 0;
    static inline RunState* main = nullptr;  // a static instance slot, set at creation, cleared on destruction
    int frames = 0;

    const NamedCalls& Calls() const override {
        // Maps the text given to Invoke to a method. The table is built once and shared by all
        // instances.
        static const NamedCalls calls = NamedCalls::Of<RunState>({{"Late", &RunState::Late}});
        return calls;
    }
    void OnCreate() override { main = this; }
    void OnDestroyed() override {
        // Clears the slot only if it still holds this instance, so a late destruction cannot wipe
        // out a newer one.
        if (main == this) main = nullptr;
    }
    void OnFrame() override {
        ++frames;
        ++totalFrames;
    }
    void Late() { ++lateCalls; }
    static inline int lateCalls = 0;
};

class Survivor : public Component {
public:
    int frames = 0;
    void OnFrame() override { ++frames; }
};

class SceneTest : public GameFixture {
protected:
    void SetUp() override {
        // Statics outlive each test's engine, so they have to be zeroed here.
        RunState::totalFrames = 0;
        RunState::lateCalls = 0;
        engine().RegisterScene(0, "boot", [](Engine& e) { e.CreateObject("menu"); });
        engine().RegisterScene(2, "game", [](Engine& e) {
            GameObject* run = e.CreateObject("run");
            run->AddComponent<RunState>();
            e.CreateObject("track", run);
        });
    }
};

TEST_F(SceneTest, AReloadResetsInstanceStateAndKeepsKeptAliveObjectsAndStatics) {
    GameObject* keeper = engine().CreateObject("ads");
    auto* survivor = keeper->AddComponent<Survivor>();
    // Must come before the load, which removes the objects not marked this way.
    engine().KeepAlive(keeper);
    engine().LoadScene(2);
    EXPECT_EQ(engine().ActiveSceneIndex(), 2);
    EXPECT_EQ(engine().ActiveSceneName(), "game");

    Step(10);
    RunState* first = RunState::main;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->frames, 10);
    Ref<RunState> held(first);
    // Still pending when the scene is reloaded, so the reload has to cancel it.
    first->Invoke("Late", 0.5f);

    engine().LoadScene(2);
    EXPECT_FALSE(held);
    ASSERT_NE(RunState::main, nullptr);
    // A new instance was built by the scene's function, so its count starts over.
    EXPECT_EQ(RunState::main->frames, 0);
    Step(60);
    EXPECT_EQ(RunState::main->frames, 60);
    // 10 frames before the reload plus 60 after; the static total runs on.
    EXPECT_EQ(RunState::totalFrames, 70);
    EXPECT_EQ(RunState::lateCalls, 0);  // the old scene's call died with it
    EXPECT_EQ(survivor->frames, 70);
    EXPECT_EQ(engine().ObjectCount(), 3u);  // ads, run, track
}

TEST_F(SceneTest, ALoadAskedForDuringAFrameHappensAtItsEnd) {
    struct Loader : Component {
        int target = 0;
        bool ranAfterRequest = false;
        bool requested = false;
        void OnFrame() override {
            // Keeps the request to one, even if the hook ran again before the load.
            if (requested) return;
            requested = true;
            gameObject().engine().LoadScene(target);
        }
        void OnLateFrame() override { ranAfterRequest = requested; }
    };
    engine().LoadScene(0);
    auto* loader = engine().CreateObject("loader")->AddComponent<Loader>();
    loader->target = 2;
    // The raw pointer dangles once the load destroys the object, so the check after the step goes
    // through a reference.
    Ref<Loader> held(loader);
    Step();
    EXPECT_FALSE(held);
    EXPECT_EQ(engine().ActiveSceneIndex(), 2);
    EXPECT_NE(RunState::main, nullptr);
}

TEST_F(SceneTest, AnUnknownBuildIndexLeavesTheSceneAsItWas) {
    engine().LoadScene(2);
    // No scene is registered under 9, so the call must fail before it tears anything down.
    engine().LoadScene(9);
    EXPECT_EQ(engine().ActiveSceneIndex(), 2);
    EXPECT_NE(RunState::main, nullptr);
}

}  // namespace
}  // namespace lr::test
