// Music and effects on the real game scene: which track plays after each event of a run, with the music setting on
// and off; the master volume at the scene's start, the reload and the resume; the click of the buttons, the
// runner's and the guard's sounds, each only with the sound setting on, and the coins' and power-ups'; the pickup's
// item sound without a check;
// the global pause while the application is in the background.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "chase/FollowGuard.h"
#include "game/ProfileKeys.h"
#include "game/SoundManager.h"
#include "pickups/Coins.h"
#include "pickups/PowerUpsManager.h"
#include "platform/core/EventLog.h"
#include "platform/services/ProfileStore.h"
#include "platform/services/audio/Audio.h"
#include "support/MenuFixture.h"
#include "world/EnvironmentGenerator.h"

namespace lr::test {
namespace {

class SoundTest : public MenuFixture {
protected:
    explicit SoundTest(MenuOptions menu = {}) : MenuFixture(menu) {
        EventLog::OpenSink(
            [](std::string_view line, void* self) {
                nlohmann::json event = nlohmann::json::parse(line);
                if (event["type"] == "sound") static_cast<SoundTest*>(self)->heard.push_back(event);
            },
            this);
    }
    ~SoundTest() override { EventLog::Close(); }

    void Settings(int music, int sound) {
        driver.profile()->SetInt(keys::kMusicSetting, music);
        driver.profile()->SetInt(keys::kSoundSetting, sound);
    }
    // The track that is heard now ("" for none).
    std::string Playing() { return std::string(driver.audio()->PlayingMusic()); }
    SoundManager& sounds() { return *SoundManager::main; }
    // The clips played since the last call, as "clip@source".
    std::vector<std::string> Played() {
        std::vector<std::string> out;
        for (const nlohmann::json& e : heard) {
            out.push_back(e["clip"].get<std::string>() + "@" + e["source"].get<std::string>());
        }
        heard.clear();
        return out;
    }
    // The same, without the coins the run collects and the power-up ends a death runs (they have a test of
    // their own): the runner's and the guard's own sounds.
    std::vector<std::string> PlayedByRunnerAndGuard() {
        std::vector<std::string> out = Played();
        std::erase_if(
            out, [](const std::string& line) { return line.rfind("coin@", 0) == 0 || line.rfind("powerup_", 0) == 0; });
        return out;
    }
    int Count(const std::string& clip) {
        int n = 0;
        for (const nlohmann::json& e : heard) n += e["clip"] == clip;
        return n;
    }
    // Presses P as a player does; the run pauses.
    void Pause() {
        Press(Key::P);
        Step();
        ASSERT_TRUE(controller().isPaused);
    }

    std::vector<nlohmann::json> heard;  // the `sound` lines of the event log
};

// Each row: the event, then what is heard with the music setting on and with it off.
TEST_F(SoundTest, TheMusicTableRowByRowOnAndOff) {
    for (const int music : {1, 0}) {
        SCOPED_TRACE(music ? "music on" : "music off");
        Settings(music, 1);
        driver.profile()->SetFloat(keys::kHighScore, 1e6f);  // the run ends on the death panel
        LoadMenus();
        const std::string on = music ? "menu" : "";
        EXPECT_EQ(Playing(), on) << "the menu's first frame";
        EXPECT_FALSE(sounds().gameplaySoundAudioSource->IsPlaying()) << "the run controller's creation";

        StartRun();
        EXPECT_EQ(Playing(), music ? "gameplay" : "") << "StartGame";
        EXPECT_FALSE(sounds().menuSoundAudioSource->IsPlaying());
        EXPECT_FALSE(sounds().endingSoundAudioSource->IsPlaying());

        Pause();
        EXPECT_EQ(Playing(), "") << "pause";
        ASSERT_TRUE(ClickNamed("ResumeButton"));
        RunFor(2.9);
        EXPECT_EQ(Playing(), "") << "during the resume countdown";
        RunFor(0.2);
        EXPECT_EQ(Playing(), music ? "gameplay" : "") << "resume, after the countdown";

        runner().DeathPlayer("death_bounce");
        EXPECT_EQ(Playing(), "") << "the runner dies";
        // Saved (a scene binding): the run's music is back, until the offer that the death scheduled comes up.
        runner().SaveMe();
        EXPECT_EQ(Playing(), music ? "gameplay" : "") << "SaveMe";
        ASSERT_TRUE(RunUntil([&] { return IsShown(ui().revivePanel); }, 3.0));
        Step();
        EXPECT_EQ(Playing(), "") << "the revive offer";
        ASSERT_TRUE(ClickNamed("ReviveDecline"));
        ASSERT_EQ(ShownEndPanel(), "deathPanel");
        EXPECT_EQ(Playing(), music ? "ending" : "") << "game over on the death panel";
        EXPECT_FALSE(sounds().menuSoundAudioSource->IsPlaying());

        controller().GameOverPanelAfterPickup();
        EXPECT_EQ(Playing(), music ? "ending" : "") << "GameOverPanelAfterPickup";

        ASSERT_TRUE(ClickNamed("DeathHome"));
        RunFor(0.2);
        EXPECT_FLOAT_EQ(Audio::MasterVolume(), 0.0f) << "while the scene reloads";
        ASSERT_TRUE(RunUntil([&] { return controller().isInGame == false && IsShown(ui().mainMenuPanel); }, 5.0));
        EXPECT_FLOAT_EQ(Audio::MasterVolume(), 1.0f) << "the reloaded scene's first frame";
        EXPECT_EQ(Playing(), on) << "back on the menu";
    }
}

TEST_F(SoundTest, TheSettingsSwitchTheTracksAndStartNoneWhileTheRunIsPaused) {
    Settings(1, 1);
    LoadMenus();
    ASSERT_TRUE(ClickNamed("SettingsTab"));
    ASSERT_TRUE(ClickNamed("MusicSwitchToggle"));
    EXPECT_EQ(Playing(), "") << "music off in the menu";
    ASSERT_TRUE(ClickNamed("SoundSwitchToggle"));
    EXPECT_EQ(Playing(), "") << "the sound switch leaves the music off";
    ASSERT_TRUE(ClickNamed("MusicSwitchToggle"));
    EXPECT_EQ(Playing(), "menu") << "music on in the menu";
    ASSERT_TRUE(ClickNamed("SettingsClose"));

    StartRun();
    Pause();
    ASSERT_TRUE(ClickNamed("PausedSettings"));
    ASSERT_TRUE(ClickNamed("GameMusicSwitchToggle"));
    ASSERT_TRUE(ClickNamed("GameMusicSwitchToggle"));
    EXPECT_EQ(Playing(), "") << "music switched on while paused starts nothing";
    ASSERT_TRUE(ClickNamed("GameMusicSwitchToggle"));  // off
    ASSERT_TRUE(ClickNamed("GameplaySettingsClose"));
    ASSERT_TRUE(ClickNamed("ResumeButton"));
    RunFor(3.2);
    EXPECT_FALSE(controller().isPaused);
    EXPECT_EQ(Playing(), "") << "paused with the music off, resumed with it off";
}

TEST_F(SoundTest, TheMasterVolumeIsUpAgainAtTheEndOfTheResumeCountdown) {
    LoadMenus();
    EXPECT_FLOAT_EQ(Audio::MasterVolume(), 1.0f);
    StartRun();
    Pause();
    Audio::SetMasterVolume(0.25f);
    ASSERT_TRUE(ClickNamed("ResumeButton"));
    RunFor(2.9);
    EXPECT_FLOAT_EQ(Audio::MasterVolume(), 0.25f);
    RunFor(0.2);
    EXPECT_FLOAT_EQ(Audio::MasterVolume(), 1.0f);
}

class FirstStartSoundTest : public SoundTest {
protected:
    FirstStartSoundTest() : SoundTest(MenuOptions{.privacyAccepted = false}) {}

    // No music before the privacy panel is accepted; then the menu track, as the setting says.
    void AcceptWithMusic(int music) {
        Settings(music, 1);
        LoadMenus();
        ASSERT_TRUE(IsShown(ui().privacyPolicyPanel));
        EXPECT_EQ(Playing(), "");
        RunFor(1.0);
        EXPECT_EQ(Playing(), "");
        ui().DisablePrivacyPanel();
        EXPECT_EQ(Playing(), music ? "menu" : "");
    }
};

TEST_F(FirstStartSoundTest, AcceptingThePrivacyPanelWithTheMusicOnStartsTheMenuTrack) { AcceptWithMusic(1); }

TEST_F(FirstStartSoundTest, AcceptingThePrivacyPanelWithTheMusicOffLeavesItSilent) { AcceptWithMusic(0); }

// Every press the game clicks for, with the sound setting on and off.
TEST_F(SoundTest, ButtonPressesClickOnlyWithTheSoundSettingOn) {
    for (const int sound : {1, 0}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        Settings(1, sound);
        driver.profile()->SetFloat(keys::kHighScore, 1e6f);
        LoadMenus();
        RunFor(1.1);  // the back key waits for the scene's start to be over
        heard.clear();
        Press(Key::Escape);  // the quit panel
        ASSERT_TRUE(IsShown(ui().quitPanel));
        EXPECT_EQ(Count("click"), sound) << "the quit panel";
        ASSERT_TRUE(ClickNamed("QuitNo"));
        ui().DisableAppOpen();
        ui().WatchVideoClaim();
        EXPECT_EQ(Count("click"), 3 * sound) << "the app-open switch and the claim";
        StartRun();
        heard.clear();
        Pause();
        EXPECT_EQ(Count("click"), 0) << "pausing makes no click";
        ASSERT_TRUE(ClickNamed("PausedSettings"));
        ASSERT_TRUE(ClickNamed("GameplaySettingsClose"));
        ASSERT_TRUE(ClickNamed("ResumeButton"));
        EXPECT_EQ(Count("click"), 3 * sound) << "in-game settings open, close, resume";
        RunFor(3.2);
        DieAndWaitForTheOffer();
        heard.clear();
        ASSERT_TRUE(ClickNamed("ReviveDecline"));
        EXPECT_EQ(Count("click"), sound) << "declining the revive";
        ASSERT_TRUE(ClickNamed("DeathPlayAgain"));
        EXPECT_EQ(Count("click"), 3 * sound) << "play again, which goes home";
        // The reloaded scene goes straight into a run.
        ASSERT_TRUE(RunUntil([&] { return GameController::manager && controller().isInGame; }, 12.0));
    }
}

TEST_F(SoundTest, TheRunnerAndTheGuardSoundOnlyWithTheSoundSettingOn) {
    for (const int sound : {1, 0}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        Settings(1, sound);
        LoadMenus();
        heard.clear();
        StartRun();
        const std::vector<std::string> start = PlayedByRunnerAndGuard();
        Press(Key::Up);
        ASSERT_TRUE(RunUntil([&] { return runner().IsGrounded() && !runner().InJump; }, 3.0));
        RunFor(0.3);
        Press(Key::Down);
        RunFor(0.6);
        Press(Key::Left);
        RunFor(0.5);
        const std::vector<std::string> moves = PlayedByRunnerAndGuard();
        runner().curDistance = 2.0f;  // far enough behind for the stumble not to be fatal
        Press(Key::Left);             // off the left edge: a stumble, which the guard grabs at
        RunFor(0.2);
        const std::vector<std::string> stumble = PlayedByRunnerAndGuard();
        runner().DeathPlayer("death_bounce");
        RunFor(0.5);
        const std::vector<std::string> death = PlayedByRunnerAndGuard();
        runner().CanShake();
        runner().CanSpray();
        const std::vector<std::string> can = PlayedByRunnerAndGuard();
        if (sound == 0) {
            for (const auto* lines : {&start, &moves, &stumble, &death, &can}) EXPECT_TRUE(lines->empty());
            continue;
        }
        EXPECT_EQ(start, (std::vector<std::string>{"guard_shout@Guard", "land@Runner"}));
        EXPECT_EQ(moves, (std::vector<std::string>{"jump@Runner", "land@Runner", "roll@Runner", "lane_change@Runner"}));
        EXPECT_EQ(stumble, (std::vector<std::string>{"guard_stumble@Guard", "stumble@Runner"}));
        // The guard is close behind after the stumble: it catches the dead runner, once.
        EXPECT_EQ(death, (std::vector<std::string>{"death@Runner", "guard_catch@Guard"}));
        EXPECT_EQ(can, (std::vector<std::string>{"can_shake@EffectSource", "can_spray@EffectSource"}));
    }
}

TEST_F(SoundTest, TheBoardsCrashAndTheSaveSoundWithTheSettingAndThePickupsItemSoundAlways) {
    for (const int sound : {1, 0}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        Settings(1, sound);
        LoadMenus();
        StartRun();
        heard.clear();
        runner()._haveHoverboard = true;
        runner().DeathPlayer("death_bounce");  // the board takes the hit
        EXPECT_EQ(Count("crash"), sound);
        runner().SaveMe();
        EXPECT_EQ(Count("save_me"), sound);
        // The power-up manager's pickup plays the item sound without looking at the setting.
        sounds().PlaySimpleClip(sounds().ItemPickup);
        EXPECT_EQ(Count("item_pickup"), 1);
        sounds().CompleteMission();
        EXPECT_EQ(Count("mission_complete"), 1);
    }
}

// A coin, a power-up's start and end each sound only with the setting on; the power-up manager's own trigger plays
// the item sound whatever the setting.
TEST_F(SoundTest, CoinsAndPowerUpsSoundWithTheSettingAndTheManagersTriggerAlways) {
    for (const int sound : {1, 0}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        Settings(1, sound);
        LoadMenus();
        StartRun();
        GameController::GameSpeed = 0.0f;  // the runner stands, so only the coin put on it is met
        controller().canIncreaseGameSpeed = false;
        Step();
        heard.clear();
        std::vector<Coins*> coins;
        EnvironmentGenerator::ins->activeEnvironments[1]->GetComponentsInChildren(coins);
        ASSERT_FALSE(coins.empty());
        coins.front()->transform().SetPosition(runner().transform().Position() + glm::vec3(0.0f, 0.8f, 0.0f));
        Step(2);
        EXPECT_EQ(Count("coin"), sound);
        runner().EnableMagnet();
        EXPECT_EQ(Count("powerup_start"), sound);
        runner().DisableMagnet();
        EXPECT_EQ(Count("powerup_end"), sound);

        GameObject& manager = PowerUpsManager::ins->gameObject();
        auto* box = manager.AddComponent<BoxCollider>();
        box->SetTrigger(true);
        box->SetSize(glm::vec3(2.0f));
        manager.transform.SetPosition(runner().transform().Position() + glm::vec3(0.0f, 1.0f, 0.0f));
        Step(2);
        EXPECT_GE(Count("item_pickup"), 1);  // once for each of the runner's colliders that enters it
    }
}

TEST_F(SoundTest, EverySoundFieldOfTheSceneHoldsItsOwnClip) {
    LoadMenus();
    const SoundManager& s = sounds();
    std::vector<AudioClip> clips = {s.ItemPickup, s.catchPlayer, s.GuardStartRun, s.stumbleGuard, s.crash,
                                    s.shakeCan,   s.CanSpray,    s.SaveDeath,     s.MissionComp};
    for (const AudioClip& clip : runner().clips) clips.push_back(clip);
    for (const Ref<AudioSource>* source : {&s.powerUpStrtaedSound, &s.powerUpEndedSound})
        clips.push_back((*source)->clip);
    clips.push_back(runner().coinSound->clip);
    std::vector<std::string> names;
    for (const AudioClip& clip : clips) {
        ASSERT_TRUE(clip);
        names.emplace_back(Audio::ClipName(clip));
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "two fields share a clip";
    EXPECT_GE(names.size(), 15u);
    for (const Ref<AudioSource>* track :
         {&s.menuSoundAudioSource, &s.gameplaySoundAudioSource, &s.endingSoundAudioSource}) {
        ASSERT_TRUE(*track);
        EXPECT_TRUE((*track)->loop);
        EXPECT_EQ(driver.audio()->Kind((*track)->clip), ClipKind::Music);
    }
}

TEST_F(SoundTest, EverythingIsSilentWhileTheApplicationIsInTheBackground) {
    LoadMenus();
    StartRun();
    driver.engine().SetPaused(true);
    EXPECT_TRUE(Audio::Paused());
    const int64_t before = driver.audio()->FramesAdvanced();
    RunFor(1.0);
    EXPECT_GT(driver.audio()->FramesAdvanced(), before);
    EXPECT_EQ(Playing(), "gameplay");  // held where it was, not stopped
    driver.engine().SetPaused(false);
    EXPECT_FALSE(Audio::Paused());
}

}  // namespace
}  // namespace lr::test
