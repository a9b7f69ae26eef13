#pragma once
// The fixture of the game's scenario tests: the real game scene, built from the shipped content, on the headless
// driver with physics and input, a fixed frame time and a seed.

#include <gtest/gtest.h>

#include "chase/CameraFollow.h"
#include "game/GameController.h"
#include "input/SwipeControl.h"
#include "platform/core/Input.h"
#include "platform/headless/HeadlessDriver.h"
#include "platform/services/Profile.h"
#include "runner/Character.h"

namespace lr::test {

struct RunOptions {
    uint32_t seed = 1;
    int systemMemoryMB = 4096;
    bool tutorialPlayed = true;  // "TutorialPlayed" = 1 before the scene loads, so swipes drive the runner
};

class RunFixture : public ::testing::Test {
protected:
    explicit RunFixture(RunOptions options = {});

    // Loads the game scene, as the loading scene does.
    void LoadGame();
    // Presses the play control and runs until the run is live (about 5.1 s).
    void StartRun();

    void Step(int frames = 1) { driver.Step(frames); }
    void RunFor(double seconds) { driver.RunFor(seconds); }
    template <class Predicate>
    bool RunUntil(Predicate done, double maxSeconds) {
        return driver.RunUntil(done, maxSeconds);
    }

    // Puts a hoverboard's protection back under the runner every frame: a board absorbs one fatal hit, so an
    // unsteered run that must go on for minutes needs a new one after each.
    void KeepABoardUnderTheRunner();

    // Input, as the window would feed it; each takes effect at the next frame.
    void Press(Key key);
    // A one-finger drag by `delta` pixels over `frames` frames, starting at the middle of the screen.
    void Swipe(glm::vec2 delta, int frames = 3);
    void Tap(glm::vec2 at = {360, 640});

    GameController& controller() { return *GameController::manager; }
    Character& runner() { return *Character::main; }
    SwipeControl& swipe() { return *runner().gameObject().GetComponent<SwipeControl>(); }
    CameraFollow& camera() { return *CameraFollow::ins; }
    InputFeed& input() { return *driver.input(); }

    RunOptions options;
    HeadlessDriver driver;
};

}  // namespace lr::test
