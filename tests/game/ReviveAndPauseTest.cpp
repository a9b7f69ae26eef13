// The revive offer, the revives by key and by advert, pause and the resume countdown, on the real game scene with
// its interface, pressed as a player presses them.
#include <string>
#include <vector>

#include "game/ProfileKeys.h"
#include "platform/core/EventLog.h"
#include "platform/services/ProfileStore.h"
#include "support/MenuFixture.h"

namespace lr::test {
namespace {

// Drives the loaded game scene through deaths, revive offers and pauses, then checks the
// controller's flags, the panels, the stored profile and the clock. The tests load the menus,
// start a run and bring about their situation by clicks, keys or direct calls; key counts and high
// scores are written to the profile before the scene loads. The pause test measures with
// Time::RealNow, because the time scale is 0 during a pause.
class ReviveTest : public MenuFixture {};

TEST_F(ReviveTest, AKeyReviveCostsOneKeyAndWithNoKeyTheButtonDoesNothing) {
    struct Case {
        int keys;
        bool revives;
        int keysAfter;
    };
    // One key revives and leaves 0, three leave 2, and none leaves the runner dead with the offer
    // still open. Each case loads the scene again.
    for (const Case& c : {Case{1, true, 0}, Case{3, true, 2}, Case{0, false, 0}}) {
        driver.profile()->SetInt(keys::kTotalKeys, c.keys);
        LoadMenus();
        StartRun();
        RunFor(0.5);
        // The revive must bring the runner back to the middle; from the middle lane the check for
        // Mid below would prove nothing.
        runner().m_Side = Character::SIDE::Left;
        DieAndWaitForTheOffer();
        EXPECT_EQ(controller().RunButtonRevive->interactable, c.keys > 0) << c.keys;
        EXPECT_EQ(Click(controller().RunButtonRevive), c.revives) << c.keys;
        if (!c.revives) {
            controller().RevivePlayerOnDeath();  // even a direct call cannot revive without a key
            EXPECT_TRUE(controller().isDied);
            EXPECT_TRUE(IsShown(ui().revivePanel));
            EXPECT_EQ(driver.profile()->GetInt(keys::kTotalKeys), 0);
            continue;
        }
        EXPECT_EQ(controller().availableKeys, c.keysAfter) << c.keys;
        EXPECT_EQ(driver.profile()->GetInt(keys::kTotalKeys), c.keysAfter) << c.keys;
        int labels = 0;  // the menus' key labels are gone with the menus; the run's own remain
        for (const Ref<Text>& label : controller().keyTexts) {
            if (!label) continue;
            ++labels;
            EXPECT_EQ(label->text, std::to_string(c.keysAfter));
        }
        // Without this count the loop would pass even if every label were gone.
        EXPECT_GT(labels, 0);
        EXPECT_FALSE(controller().isDied);
        EXPECT_FALSE(controller().isGameEnd);
        EXPECT_TRUE(controller().isInGame);
        EXPECT_FALSE(IsShown(ui().revivePanel));
        EXPECT_TRUE(CameraOn());
        EXPECT_EQ(runner().m_Side, Character::SIDE::Mid);
        // The countdown is back at its full values, so a later death does not begin with a partly
        // used offer.
        EXPECT_FLOAT_EQ(controller().timerImageReset->fillAmount, 1.0f);
        EXPECT_FLOAT_EQ(controller().reviveTime, 8.0f);
    }
}

TEST_F(ReviveTest, TheCountdownTurnsTheAdvertOffAt6Point5AndEndsTheOfferAt7Point2) {
    LoadMenus();
    StartRun();
    runner().DeathPlayer("death_bounce");
    ASSERT_TRUE(RunUntil([&] { return IsShown(ui().revivePanel); }, 3.0));
    const double opened = Time::Now();
    // Negative means not seen yet, so only the first frame with the button off is recorded. If it
    // never goes off, -1 fails the check against 6.5.
    double advertOff = -1.0;
    ASSERT_TRUE(RunUntil(
        [&] {
            // The first second is skipped, so a button that is not yet interactable as the offer
            // opens is not taken for the switch-off.
            if (advertOff < 0 && Time::Now() - opened > 1.0 && !controller().watchAdButtonRevive->interactable) {
                advertOff = Time::Now() - opened;
            }
            return controller().isDiedOnce;
        },
        9.0));
    EXPECT_NEAR(advertOff, 6.5, 0.05);
    EXPECT_NEAR(Time::Now() - opened, 7.2, 0.05);
    EXPECT_FALSE(IsShown(ui().revivePanel));
    // No high score is set here, so the test asks only that some end panel is up, not which one.
    EXPECT_NE(ShownEndPanel(), "");
}

TEST_F(ReviveTest, AnAdvertReviveKeepsTheKeysAndALateRewardRevivesNothing) {
    // A score this short run cannot beat, so the declined offer ends on the death panel expected
    // below.
    driver.profile()->SetFloat(keys::kHighScore, 100000.0f);
    LoadMenus();
    StartRun();
    const float speed = GameController::GameSpeed;
    DieAndWaitForTheOffer();
    ASSERT_TRUE(Click(controller().watchAdButtonRevive));
    EXPECT_TRUE(controller().isReviveVideo);
    EXPECT_TRUE(IsShown(ui().revivePanel));  // the countdown runs on while the advert plays
    // The advert's reward, as the ad manager's dispatch delivers it.
    controller().RewardAfterRevive();
    // Lowered only after the reward call, so RewardAfterRevive runs with the flag still raised.
    controller().isReviveVideo = false;
    RunFor(0.25);
    EXPECT_FALSE(controller().isDied);
    EXPECT_TRUE(controller().isInGame);
    EXPECT_FALSE(runner().Dead);
    // This test sets no key count, so 5 is what the run began with; the advert must spend none, in
    // the controller or in the profile.
    EXPECT_EQ(controller().availableKeys, 5);
    EXPECT_EQ(driver.profile()->GetInt(keys::kTotalKeys), 5);
    EXPECT_FALSE(IsShown(ui().revivePanel));
    EXPECT_TRUE(CameraOn());
    EXPECT_FLOAT_EQ(GameController::GameSpeed, speed);

    // Second death: declined, then a reward arrives too late.
    DieAndWaitForTheOffer();
    // The advert is started before the offer is closed, so its reward is still outstanding when
    // the run ends.
    ASSERT_TRUE(Click(controller().watchAdButtonRevive));
    ASSERT_TRUE(Click(controller().ReviveCloseButton));
    ASSERT_EQ(ShownEndPanel(), "deathPanel");
    controller().RewardAfterRevive();
    // Longer than the 0.25 s the first revive was given, so a delayed revive would show up too.
    RunFor(1.0);
    EXPECT_TRUE(runner().Dead);
    EXPECT_TRUE(controller().isDied);
    EXPECT_FALSE(controller().isInGame);
    EXPECT_EQ(ShownEndPanel(), "deathPanel");
}

class PauseTest : public MenuFixture {};

TEST_F(PauseTest, ResumeRunsOnAfterExactlyThreeSecondsAndTheScaleIsOneBy3Point1) {
    std::vector<std::string> phases;
    // Opened before the scene loads, so the Intro phase is caught. Each phase line is cut to start
    // at its name, which is why the expected strings end with the closing brace.
    EventLog::OpenSink(
        [](std::string_view line, void* out) {
            if (line.find("\"type\":\"phase\"") != std::string_view::npos) {
                static_cast<std::vector<std::string>*>(out)->emplace_back(line.substr(line.find("\"name\"")));
            }
        },
        &phases);
    LoadMenus();
    StartRun();
    RunFor(1.0);
    ASSERT_TRUE(Click(ui().pauseControl));
    EXPECT_TRUE(controller().isPaused);
    EXPECT_EQ(Time::Scale(), 0.0f);
    EXPECT_TRUE(IsShown(ui().pausedPanel));
    EXPECT_FALSE(IsShown(ui().gamePlayPanel));
    const float z = runner().transform().Position().z;
    const float score = controller().Score;
    RunFor(2.0);
    EXPECT_FLOAT_EQ(runner().transform().Position().z, z);
    EXPECT_FLOAT_EQ(controller().Score, score);

    Press(Key::Return);  // resume is the paused panel's primary control
    // The press has already used up a frame, so one frame time is taken off to date it.
    const double pressed = Time::RealNow() - driver.FrameTime();
    EXPECT_TRUE(IsShown(ui().afterPausedWaitPanel));
    EXPECT_FALSE(IsShown(ui().pausedPanel));
    ASSERT_TRUE(RunUntil([&] { return !controller().isPaused; }, 4.0));
    // Changes are seen only between frames, hence a tolerance of one and a half frames.
    EXPECT_NEAR(Time::RealNow() - pressed, 3.0, 1.5 * driver.FrameTime());
    EXPECT_EQ(Time::Scale(), 1.0f);
    EXPECT_FALSE(IsShown(ui().afterPausedWaitPanel));
    // Something sets the scale to 0 just after the countdown (an advert's focus loss): by 3.1 s it is 1 again.
    Time::SetScale(0.0f);
    ASSERT_TRUE(RunUntil([&] { return Time::Scale() == 1.0f; }, 1.0));
    EXPECT_NEAR(Time::RealNow() - pressed, 3.1, 1.5 * driver.FrameTime());
    RunFor(0.5);
    EXPECT_GT(runner().transform().Position().z, z + 1.0f);
    // About 3.6 s after the press the run moves again, but the gameplay panel stays hidden until
    // 6.5 s.
    EXPECT_FALSE(IsShown(ui().gamePlayPanel));
    ASSERT_TRUE(RunUntil([&] { return IsShown(ui().gamePlayPanel); }, 4.0));
    EXPECT_NEAR(Time::RealNow() - pressed, 6.5, 1.5 * driver.FrameTime());
    // The sink writes into the local vector, so it is closed before the vector is compared and
    // destroyed.
    EventLog::Close();
    const std::vector<std::string> expected = {"\"name\":\"Intro\"}", "\"name\":\"Running\"}", "\"name\":\"Paused\"}",
                                               "\"name\":\"Running\"}"};
    // Guards the end() - 4 below, which would reach before the start of a shorter list. Only the
    // last four phases are compared, so earlier ones do not matter.
    ASSERT_GE(phases.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(phases.end() - 4, phases.end()), expected);
}

TEST_F(PauseTest, PausingADeadRunnerIsIgnored) {
    LoadMenus();
    StartRun();
    runner().DeathPlayer("death_bounce");
    Step();
    // Called directly, because the death has hidden the gameplay panel and the player could not
    // press pause there.
    controller().PauseGameFunction();
    EXPECT_FALSE(controller().isPaused);
    EXPECT_EQ(Time::Scale(), 1.0f);
    EXPECT_FALSE(IsShown(ui().pausedPanel));
    EXPECT_FALSE(IsShown(ui().gamePlayPanel));  // the death hid it
}

TEST_F(PauseTest, TheInGameSettingsOpenOverThePauseWithTheMusicSwitchStoredAtOnce) {
    LoadMenus();
    StartRun();
    ASSERT_TRUE(Click(ui().pauseControl));
    ASSERT_TRUE(ClickNamed("PausedSettings"));
    EXPECT_TRUE(IsShown(ui().gameplaySettingPanel));
    EXPECT_FALSE(CameraOn());
    ASSERT_TRUE(ClickNamed("GameMusicSwitchToggle"));
    // Read while the settings are still open, so a value saved only on closing would fail.
    EXPECT_EQ(driver.profile()->GetInt(keys::kMusicSetting), 0);
    EXPECT_TRUE(IsShown(ui().musicOnOffButtonsGamePlay[1]));
    ASSERT_TRUE(ClickNamed("GameplaySettingsClose"));
    EXPECT_FALSE(IsShown(ui().gameplaySettingPanel));
    EXPECT_TRUE(CameraOn());
    EXPECT_TRUE(controller().isPaused);  // still paused until resume
    EXPECT_TRUE(IsShown(ui().pausedPanel));
}

}  // namespace
}  // namespace lr::test
