// A gamepad on the real game scene: what each pad event does to the runner, a pad pulled out and plugged back
// mid-run, several pads at once, and the pad's back key on the menus.
#include <functional>
#include <string>
#include <vector>

#include "game/ProfileKeys.h"
#include "pickups/PowerUpsManager.h"
#include "platform/services/ProfileStore.h"
#include "support/MenuFixture.h"

namespace lr::test {
namespace {

// What the runner did after an input: the first of these that holds.
enum class Did { Left, Right, Jump, Roll, Hoverboard, Pause, Nothing };

const char* Name(Did did) {
    static const char* const names[] = {"left", "right", "jump", "roll", "hoverboard", "pause", "nothing"};
    return names[static_cast<int>(did)];
}

struct PadCase {
    const char* name;
    std::function<void(InputFeed&)> feed;  // fed at once; the test steps the frames
    Did expected;
    int frames = 2;  // frames run before looking
};

void PrintTo(const PadCase& c, std::ostream* out) { *out << c.name; }

class GamepadTest : public MenuFixture, public ::testing::WithParamInterface<PadCase> {
protected:
    void SetUp() override {
        LoadMenus();
        input().PadConnected(0, "Test Pad");
        StartRun();
        runner().curDistance = 5.0f;  // a guard far behind: an edge stumble is survived
        ASSERT_TRUE(RunUntil([&] { return runner().IsGrounded() && runner().m_state == Character::State::Run; }, 3.0));
    }

    Did Observed() {
        if (controller().isPaused) return Did::Pause;
        if (runner().m_Side == Character::SIDE::Left) return Did::Left;
        if (runner().m_Side == Character::SIDE::Right) return Did::Right;
        if (runner().InJump || runner().m_state == Character::State::Jump) return Did::Jump;
        if (runner().InRoll) return Did::Roll;
        if (swipe().doubletap) return Did::Hoverboard;
        return Did::Nothing;
    }
};

void Button(InputFeed& feed, PadButton button, int pad = 0) {
    feed.PadButtonDown(pad, button);
    feed.PadButtonUp(pad, button);
}

void Stick(InputFeed& feed, glm::vec2 at, int pad = 0) {
    feed.PadAxisMoved(pad, PadAxis::LeftX, at.x);
    feed.PadAxisMoved(pad, PadAxis::LeftY, at.y);
}

TEST_P(GamepadTest, APadEventGivesItsRunnerAction) {
    const PadCase& c = GetParam();
    ASSERT_EQ(Observed(), Did::Nothing);
    c.feed(input());
    Step(c.frames);
    EXPECT_STREQ(Name(Observed()), Name(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    PadEvents, GamepadTest,
    ::testing::Values(
        PadCase{"DpadLeft", [](InputFeed& f) { Button(f, PadButton::DpadLeft); }, Did::Left},
        PadCase{"DpadRight", [](InputFeed& f) { Button(f, PadButton::DpadRight); }, Did::Right},
        PadCase{"DpadUp", [](InputFeed& f) { Button(f, PadButton::DpadUp); }, Did::Jump},
        PadCase{"DpadDown", [](InputFeed& f) { Button(f, PadButton::DpadDown); }, Did::Roll},
        PadCase{"StickFlickLeft",
                [](InputFeed& f) {
                    Stick(f, {-1.0f, 0.0f});
                    Stick(f, {0.0f, 0.0f});
                },
                Did::Left},
        PadCase{"StickFlickRight",
                [](InputFeed& f) {
                    Stick(f, {0.8f, 0.1f});
                },
                Did::Right},
        PadCase{"StickFlickUp",
                [](InputFeed& f) {
                    Stick(f, {0.0f, 0.9f});
                },
                Did::Jump},
        PadCase{"StickFlickDown",
                [](InputFeed& f) {
                    Stick(f, {-0.1f, -0.7f});
                },
                Did::Roll},
        PadCase{"StickInsideTheDeadZone",
                [](InputFeed& f) {
                    Stick(f, {-0.45f, 0.0f});
                },
                Did::Nothing, 30},
        PadCase{"FaceButtonAJumps", [](InputFeed& f) { Button(f, PadButton::A); }, Did::Jump},
        PadCase{"FaceButtonXRolls", [](InputFeed& f) { Button(f, PadButton::X); }, Did::Roll},
        // The double tap's request: the same routine, whose checks and wait lead to the runner's hoverboard.
        PadCase{"FaceButtonYAsksForAHoverboard", [](InputFeed& f) { Button(f, PadButton::Y); }, Did::Hoverboard},
        PadCase{"StartPauses", [](InputFeed& f) { Button(f, PadButton::Start); }, Did::Pause},
        PadCase{"BIsTheBackKeyWhichARunIgnores", [](InputFeed& f) { Button(f, PadButton::B); }, Did::Nothing, 30},
        PadCase{"BackIsTheBackKeyToo", [](InputFeed& f) { Button(f, PadButton::Back); }, Did::Nothing, 30},
        PadCase{"ASecondPadPlaysToo", [](InputFeed& f) { Button(f, PadButton::DpadLeft, 9); }, Did::Left}),
    [](const ::testing::TestParamInfo<PadCase>& c) { return std::string(c.param.name); });

// Y asks for what a double tap asks for: a hoverboard from the stock, on the same conditions (nothing running and
// no power-up waiting on the track). So does the hoverboard's key, Space unless changed.
TEST_F(GamepadTest, YAndTheHoverboardKeySpendAHoverboardFromTheStock) {
    for (const bool pad : {true, false}) {
        SCOPED_TRACE(pad ? "Y" : "Space");
        driver.profile()->SetInt(keys::kTotalHoverBoard, 2);
        LoadMenus();
        StartRun();
        runner().curDistance = 5.0f;
        ASSERT_TRUE(RunUntil([&] { return runner().IsGrounded(); }, 3.0));
        if (PowerUpsManager::ins) PowerUpsManager::ins->isPowerupPresentInEnv = false;
        if (pad) {
            Button(input(), PadButton::Y);
        } else {
            Press(Key::Space);
        }
        ASSERT_TRUE(RunUntil([&] { return runner()._haveHoverboard; }, 0.5));
        EXPECT_EQ(driver.profile()->GetInt(keys::kTotalHoverBoard), 1);
    }
}

TEST_F(GamepadTest, AStickHeldOutChangesLaneOnceAndAgainOnlyAfterComingBack) {
    Stick(input(), {1.0f, 0.0f});
    Step();
    EXPECT_EQ(runner().m_Side, Character::SIDE::Right);
    RunFor(1.5);  // held out at the edge: a second move would stumble off the track
    EXPECT_EQ(runner().m_Side, Character::SIDE::Right);
    EXPECT_EQ(runner().LastSideValue(), Character::SIDE::Mid);
    EXPECT_NE(runner().anim->CurrentStateName(), "stumbleOffRight");
    Stick(input(), {0.0f, 0.0f});
    Step();
    Stick(input(), {-1.0f, 0.0f});
    Step();
    EXPECT_EQ(runner().m_Side, Character::SIDE::Mid);
}

TEST_F(GamepadTest, APadPulledOutMidRunPausesItAndPluggedBackItResumes) {
    EXPECT_FALSE(controller().isPaused);
    input().PadDisconnected(0);
    Step();
    EXPECT_TRUE(controller().isPaused);
    EXPECT_TRUE(IsShown(ui().pausedPanel));
    RunFor(2.0);  // nobody there: it stays paused
    EXPECT_TRUE(controller().isPaused);

    input().PadConnected(0, "Test Pad");
    Step();
    EXPECT_TRUE(controller().isPaused);  // plugging back in is no resume by itself
    Button(input(), PadButton::A);       // A presses resume, the paused panel's primary control
    Step(2);
    EXPECT_TRUE(IsShown(ui().afterPausedWaitPanel));
    ASSERT_TRUE(RunUntil([&] { return !controller().isPaused; }, 4.0));
    Button(input(), PadButton::DpadRight);
    Step(2);
    EXPECT_EQ(runner().m_Side, Character::SIDE::Right);
}

TEST_F(GamepadTest, OneOfTwoPadsPulledOutPausesTooAndTheOtherResumes) {
    input().PadConnected(5, "Second Pad");
    Step();
    input().PadDisconnected(5);
    Step();
    EXPECT_TRUE(controller().isPaused);
    Button(input(), PadButton::Start);  // Start on the paused panel presses resume
    Step(2);
    EXPECT_TRUE(IsShown(ui().afterPausedWaitPanel));
}

// A key or button held from the run, or mashed as the offer comes up (A is also the jump), presses nothing on the
// revive offer: it has no focus until a move is made on it.
TEST_F(GamepadTest, NothingHeldOrMashedFromTheRunSpendsAKeyOnTheReviveOffer) {
    input().PadButtonDown(0, PadButton::A);
    input().KeyDown(Key::Return);
    input().KeyDown(Key::Space);
    Step();
    DieAndWaitForTheOffer();
    const int keys = controller().availableKeys;
    input().PadButtonUp(0, PadButton::A);
    input().KeyUp(Key::Return);
    input().KeyUp(Key::Space);
    Step();
    for (int i = 0; i < 5; ++i) {
        Button(input(), PadButton::A);
        input().KeyDown(Key::Return);
        input().KeyUp(Key::Return);
        Step(2);
    }
    EXPECT_TRUE(IsShown(ui().revivePanel));
    EXPECT_EQ(controller().availableKeys, keys);
    EXPECT_EQ(controller().RunButtonRevive->clicks + controller().watchAdButtonRevive->clicks +
                  controller().ReviveCloseButton->clicks,
              0);
    // A choice made on the offer itself: down to the key, then A.
    Button(input(), PadButton::DpadDown);
    Step();
    Button(input(), PadButton::A);
    Step(2);
    EXPECT_EQ(controller().availableKeys, keys - 1);
    EXPECT_FALSE(IsShown(ui().revivePanel));
}

class GamepadMenusTest : public MenuFixture {};

TEST_F(GamepadMenusTest, BAndBackAreTheBackKeyOfTheMenus) {
    LoadMenus();
    RunFor(1.5);  // past the scene's first second, which keeps the back key for the intro
    ASSERT_TRUE(IsShown(ui().mainMenuPanel));
    Button(input(), PadButton::B);
    Step();
    EXPECT_TRUE(IsShown(ui().quitPanel));
    Button(input(), PadButton::Back);  // on the question itself: no
    Step();
    EXPECT_FALSE(IsShown(ui().quitPanel));
    EXPECT_TRUE(IsShown(ui().mainMenuPanel));
    Button(input(), PadButton::Start);  // on the menu, Start presses play
    Step();
    EXPECT_TRUE(controller().onlyOnce);
}

}  // namespace
}  // namespace lr::test
