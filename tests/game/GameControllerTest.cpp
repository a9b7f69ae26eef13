// The run controller on the real game scene: profile start-up, the intro, scoring, the speed ramp, the end of a run
// and leaving by reload.
#include <sqlite3.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/ProfileKeys.h"
#include "platform/services/Haptics.h"
#include "platform/services/ProfileStore.h"
#include "support/RunFixture.h"

namespace lr::test {
namespace {

class GameControllerTest : public RunFixture {};

TEST_F(GameControllerTest, AFreshProfileGetsItsDefaultsAndASecondLaunchKeepsTheStoredOnes) {
    LoadGame();
    ProfileStore& profile = *driver.profile();
    EXPECT_EQ(profile.GetInt(keys::kTotalKeys), 5);
    EXPECT_EQ(profile.GetInt(keys::kCoins), 0);
    EXPECT_TRUE(profile.HasKey(keys::kHighScore));
    EXPECT_EQ(profile.GetInt(keys::kTotalHoverBoard), 1);
    EXPECT_EQ(profile.GetInt(keys::kPlayerUnlocked0), 1);
    EXPECT_EQ(profile.GetInt(keys::kPlayerUnlocked1), 0);
    EXPECT_TRUE(profile.HasKey(keys::kPlayerUnlocked2));
    EXPECT_TRUE(profile.HasKey(keys::kSelectedPlayer));
    EXPECT_EQ(controller().availableKeys, 5);
    EXPECT_FLOAT_EQ(GameController::GameSpeed, 7.0f);  // the runner's own forward speed

    profile.SetInt(keys::kCoins, 12);
    profile.SetInt(keys::kTotalKeys, 2);
    profile.SetFloat(keys::kHighScore, 345.0f);
    driver.ReopenProfile();
    LoadGame();
    EXPECT_EQ(controller().Coin, 12);
    EXPECT_EQ(controller().availableKeys, 2);
    EXPECT_FLOAT_EQ(controller().highScore, 345.0f);
    EXPECT_EQ(driver.profile()->GetInt(keys::kTotalKeys), 2);  // no default written over it
}

TEST_F(GameControllerTest, AProfileThatLostItsKeysRowKeepsItsProgress) {
    // A player's progress; then the "TotalKeys" row is changed behind the store's back to a number beyond 32
    // bits. The store repairs that key alone (it reads as absent), and the run controller must not take the
    // profile for a first start and write the first-start defaults over the coins, the high score and the owned
    // characters.
    LoadGame();
    ProfileStore& profile = *driver.profile();
    profile.SetInt(keys::kCoins, 48210);
    profile.SetFloat(keys::kHighScore, 91234.0f);
    profile.SetInt(keys::kTotalHoverBoard, 7);
    profile.SetInt(keys::kPlayerUnlocked1, 1);
    profile.SetInt(keys::kSelectedPlayer, 1);
    profile.SetInt(keys::kTotalKeys, 3);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(profile.FilePath().c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "UPDATE profile SET value = 1099511627776 WHERE key = 'TotalKeys'", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    driver.ReopenProfile();
    EXPECT_EQ(driver.profile()->RepairedKeys(), std::vector<std::string>{keys::kTotalKeys});
    LoadGame();
    EXPECT_EQ(controller().Coin, 48210);
    EXPECT_FLOAT_EQ(controller().highScore, 91234.0f);
    EXPECT_EQ(controller().totalHoverBoardAvailable, 7);
    EXPECT_EQ(controller().availableKeys, 5);  // that key alone gets its default
    const ProfileStore& repaired = *driver.profile();
    EXPECT_EQ(repaired.GetInt(keys::kCoins), 48210);
    EXPECT_FLOAT_EQ(repaired.GetFloat(keys::kHighScore), 91234.0f);
    EXPECT_EQ(repaired.GetInt(keys::kTotalHoverBoard), 7);
    EXPECT_EQ(repaired.GetInt(keys::kPlayerUnlocked1), 1);
    EXPECT_EQ(repaired.GetInt(keys::kSelectedPlayer), 1);
    EXPECT_EQ(repaired.GetInt(keys::kTotalKeys), 5);
}

TEST_F(GameControllerTest, TheIntroTakesRealTimeThenGameTimeBeforeTheScoreCounts) {
    LoadGame();
    RunFor(1.5);  // the menu
    EXPECT_FALSE(runner().IsStart);
    controller().StartGame();
    const double start = Time::RealNow();
    // Game time at half speed: the real-time steps keep their length, the last wait doubles.
    Time::SetScale(0.5f);
    ASSERT_TRUE(RunUntil([&] { return runner().IsStart; }, 5.0));
    EXPECT_NEAR(Time::RealNow() - start, 2.9, 0.05);
    EXPECT_EQ(runner().m_state, Character::State::Run);
    EXPECT_FALSE(controller().isInGame);
    const double setOff = Time::RealNow();
    ASSERT_TRUE(RunUntil([&] { return controller().isInGame; }, 6.0));
    EXPECT_NEAR(Time::RealNow() - setOff, 4.4, 0.05);
}

TEST_F(GameControllerTest, PlayAgainReloadsSkipsTheMenuAndStartsTheIntroOneSecondLater) {
    LoadGame();
    StartRun();
    controller().PlayAgainFunction();
    Ref<GameController> before(GameController::manager);
    ASSERT_TRUE(RunUntil([&] { return !before; }, 4.0));
    const double reloaded = Time::RealNow();
    EXPECT_FALSE(controller().onlyOnce);
    ASSERT_TRUE(RunUntil([&] { return controller().onlyOnce; }, 3.0));
    EXPECT_NEAR(Time::RealNow() - reloaded, 1.0, 0.05);
    EXPECT_FALSE(GameController::isPlayAgain);
    EXPECT_TRUE(controller().isInCutScene);
}

TEST_F(GameControllerTest, ScoreGrowsByGameSpeedTimesMultipleAndStopsWithTheRunnersAnimation) {
    LoadGame();
    StartRun();
    const float before = controller().Score;
    RunFor(1.0);
    EXPECT_NEAR(controller().Score - before, GameController::GameSpeed * 2.0f, 0.5f);
    EXPECT_GE(controller().highScore, controller().Score);

    // A runner held still by the tutorial plays at speed 0, and the score waits for it.
    runner().stopInputForTutorial = true;
    Step(2);
    const float held = controller().Score;
    RunFor(1.0);
    EXPECT_FLOAT_EQ(controller().Score, held);

    // The live label shows the whole score, and is put right the frame after anything else wrote on it.
    char shown[32];
    GameController::FormatScore(held, shown);
    ASSERT_TRUE(controller().scoreText);
    EXPECT_EQ(controller().scoreText->text, shown);
    controller().scoreText->SetText("elsewhere");
    Step();
    EXPECT_EQ(controller().scoreText->text, shown);
}

// Records when the game speed changes.
// A rumble that records what it is asked for.
class RecordingRumble final : public HapticDevice {
public:
    bool Open() override {
        ++opened;
        return true;
    }
    void Rumble(int milliseconds) override { pulses.push_back(milliseconds); }
    int opened = 0;
    std::vector<int> pulses;
};

TEST_F(GameControllerTest, TheRunControllerOpensTheRumbleAsItIsMadeAndPulsesReachIt) {
    RecordingRumble rumble;
    HapticDevice* previous = Haptics::SetDevice(&rumble);
    LoadGame();
    EXPECT_EQ(rumble.opened, 1);
    StartRun();
    runner().DeathPlayer("death_bounce");
    EXPECT_FALSE(rumble.pulses.empty());
    LoadGame();  // a reload opens nothing again
    EXPECT_EQ(rumble.opened, 1);
    Haptics::SetDevice(previous);
}

class SpeedWatch : public Component {
public:
    std::vector<std::pair<double, float>> steps;
    float last = 0.0f;
    void OnFrame() override {
        if (GameController::GameSpeed != last) {
            last = GameController::GameSpeed;
            steps.emplace_back(Time::Now(), last);
        }
    }
};

TEST_F(GameControllerTest, TheSpeedRampStepsFromSevenToItsLastStepAt18Point2) {
    driver.SetFrameTime(1.0 / 30.0);
    LoadGame();
    StartRun();
    auto* watch = driver.engine().CreateObject("watch")->AddComponent<SpeedWatch>();
    watch->last = GameController::GameSpeed;
    const double live = Time::Now();
    // A long run meets the track's obstacles: the runner rides them out on a board put back after every fatal
    // hit, so the ramp can be watched to its end.
    KeepABoardUnderTheRunner();
    RunFor(5.0 + 14 * 29.0 + 1.0);
    ASSERT_FALSE(runner().Dead);
    ASSERT_EQ(watch->steps.size(), 14u);
    EXPECT_NEAR(watch->steps[0].first - live, 5.0, 0.05);
    for (size_t i = 1; i < watch->steps.size(); ++i) {
        const double gap = watch->steps[i].first - watch->steps[i - 1].first;
        EXPECT_GE(gap, 12.0 - 0.05);
        EXPECT_LE(gap, 29.0 + 0.05);
    }
    EXPECT_NEAR(GameController::GameSpeed, 18.2f, 1e-3);
    EXPECT_NEAR(runner().FwdSpeed, 18.2f, 1e-3);
}

class LowMemoryTest : public RunFixture {
protected:
    LowMemoryTest() : RunFixture(RunOptions{1, 1200, true}) {}
};

TEST_F(LowMemoryTest, APhoneWith1200MegabytesNeverSpeedsUp) {
    LoadGame();
    StartRun();
    EXPECT_FALSE(controller().canIncreaseGameSpeed);
    RunFor(40.0);
    EXPECT_FLOAT_EQ(GameController::GameSpeed, 7.0f);
}

TEST_F(GameControllerTest, DeathOffersTheReviveThenGameOverStoresAHighScore) {
    LoadGame();
    // The revive panel's countdown ring, as the menus wire it.
    auto* ring = driver.engine().CreateObject("ring")->AddComponent<Image>();
    controller().timerImageReset = ring;
    StartRun();
    RunFor(2.0);
    const double died = Time::Now();
    runner().DeathPlayer("death_bounce");
    ASSERT_TRUE(RunUntil([&] { return controller().isGameEnd; }, 3.0));
    EXPECT_NEAR(Time::Now() - died, 1.9, 0.05);
    EXPECT_TRUE(controller().isDied);
    EXPECT_FALSE(controller().isInGame);
    const double offered = Time::Now();
    ASSERT_TRUE(RunUntil([&] { return controller().isDiedOnce; }, 9.0));
    EXPECT_NEAR(Time::Now() - offered, 7.2, 0.05);
    EXPECT_NEAR(driver.profile()->GetFloat(keys::kHighScore), controller().Score, 1e-3);
    EXPECT_GT(controller().Score, 0.0f);
}

TEST_F(GameControllerTest, ARunBelowTheHighScoreShowsTheMissingPointsAndLeavesItStored) {
    driver.profile()->SetInt(keys::kTotalKeys, 5);
    driver.profile()->SetFloat(keys::kHighScore, 100000.0f);
    LoadGame();
    // Labels the scene would wire: here only the revive line is checked.
    auto* line = driver.engine().CreateObject("line")->AddComponent<Text>();
    controller().scoreRemainingFromHighScoreTxt = line;
    StartRun();
    RunFor(1.0);
    runner().DeathPlayer("death_bounce");
    ASSERT_TRUE(RunUntil([&] { return controller().isGameEnd; }, 3.0));
    const long long missing = static_cast<long long>(std::trunc(100000.0f - controller().Score));
    EXPECT_EQ(line->text, "in <size=50><color=#FFE14B><b>" + std::to_string(missing) + "</b></color></size> points");
    controller().GameOverFunction();
    EXPECT_FLOAT_EQ(driver.profile()->GetFloat(keys::kHighScore), 100000.0f);
}

TEST(GameControllerFormat, TheLiveScoreIsWholeAndPaddedToSevenDigits) {
    struct Case {
        float score;
        const char* text;
    };
    for (const Case& c : {Case{0.0f, "0000000"}, Case{41.9f, "0000041"}, Case{12345678.0f, "12345678"}}) {
        char out[32];
        GameController::FormatScore(c.score, out);
        EXPECT_STREQ(out, c.text) << c.score;
    }
}

}  // namespace
}  // namespace lr::test
