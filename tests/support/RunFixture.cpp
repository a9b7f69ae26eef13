/*
 * Builds the real game scene on a headless driver and feeds it keys and touches frame by frame.
 * The constructor prepares statics, profile and scene list; LoadGame must then run before the
 * accessors are used, and StartRun before anything that needs a live run.
 */
#include "support/RunFixture.h"

#include <memory>

#include "platform/services/ProfileStore.h"
#include "scenes/GameScenes.h"

namespace lr::test {
namespace {

HeadlessConfig ConfigFor(const RunOptions& options) {
    HeadlessConfig config;
    config.seed = options.seed;
    config.services = true;
    config.systemMemoryMB = options.systemMemoryMB;
    config.screenSize = {720.0f, 1280.0f};  // the screen the fixture's taps and swipes are laid out for
    return config;
}

// The content is read once per test program, as the game reads it once at start.
std::shared_ptr<const SceneContent> Content() {
    // A failed load is remembered as null too: the error is reported once, and later fixtures
    // register no scenes.
    static std::shared_ptr<const SceneContent> content = [] {
        std::string error;
        std::optional<SceneContent> loaded = LoadSceneContent(error);
        EXPECT_TRUE(loaded) << error;
        return loaded ? std::make_shared<const SceneContent>(std::move(*loaded)) : nullptr;
    }();
    return content;
}

class EndlessBoard : public Component {
public:
    void OnFrame() override {
        if (Character::main) Character::main->_haveHoverboard = true;
    }
};

}  // namespace

void RunFixture::KeepABoardUnderTheRunner() {
    driver.engine().CreateObject("EndlessBoard")->AddComponent<EndlessBoard>();
    // Set at once as well, since the component's first OnFrame is still to come.
    runner()._haveHoverboard = true;
}

RunFixture::RunFixture(RunOptions runOptions) : options(runOptions), driver(ConfigFor(runOptions)) {
    // A static that an earlier test in the same program may have left true.
    GameController::isPlayAgain = false;
    if (options.tutorialPlayed) driver.profile()->SetInt("TutorialPlayed", 1);
    if (auto content = Content()) RegisterScenes(driver.engine(), content);
}

void RunFixture::LoadGame() {
    driver.engine().LoadScene(kGameSceneIndex);
    Step();
    ASSERT_NE(GameController::manager, nullptr);
    ASSERT_NE(Character::main, nullptr);
}

void RunFixture::StartRun() {
    controller().StartGame();
    // The run goes live after about 5.1 s; 8 s is only the limit.
    ASSERT_TRUE(RunUntil([&] { return controller().isInGame; }, 8.0));
}

void RunFixture::Press(Key key) {
    input().KeyDown(key);
    Step();
    // Released after the step, so the key is down for one frame and the release is seen in the
    // next.
    input().KeyUp(key);
}

void RunFixture::Swipe(glm::vec2 delta, int frames) {
    const glm::vec2 start{360.0f, 640.0f};
    input().TouchDown(0, start);
    Step();
    for (int i = 1; i <= frames; ++i) {
        // A delta of 120 over 3 frames puts the finger at 40, 80 and 120; with the touch and the
        // release, the swipe takes 5 frames.
        input().TouchMove(0, start + delta * (static_cast<float>(i) / static_cast<float>(frames)));
        Step();
    }
    input().TouchUp(0, start + delta);
    Step();
}

void RunFixture::Tap(glm::vec2 at) {
    input().TouchDown(0, at);
    Step();
    input().TouchUp(0, at);
    Step();
}

}  // namespace lr::test
