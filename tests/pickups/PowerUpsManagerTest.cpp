// The power-up manager on the real game scene: the durations, where and when pickups are placed, the bars, the
// banner's timing with its slow motion, and what a low-end phone leaves out.
#include <map>

#include "game/ProfileKeys.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Physics.h"
#include "platform/services/ProfileStore.h"
#include "support/PowerUpFixture.h"
#include "ui/UIManager.h"
#include "world/ObstacleManager.h"

namespace lr::test {
namespace {

// Adds two helpers on the manager's single reference to the pickup on the track: Placed reads it,
// and PassIt empties it so that a loop can wait for the next placement without the runner having
// to run past.
class PowerUpsManagerTest : public PowerUpFixture {
protected:
    explicit PowerUpsManagerTest(PowerUpOptions phone = {}) : PowerUpFixture(phone) {}

    // The pickup lying on the track, or null.
    GameObject* Placed() { return manager().refferenceOfPowerUp.Get(); }
    // As the companion trigger does for a pickup the runner passes.
    void PassIt() {
        // Clears the flags for a running power-up and for a pickup on the track along with the
        // pickup itself, since either one set holds back the next placement.
        manager().ifPowerUpActivated = manager().isPowerupPresentInEnv = false;
        manager().DestroyActivePowerUp();
    }
};

TEST_F(PowerUpsManagerTest, AFreshProfileGetsEightSecondsOfEachAndABarTakesThemToEmpty) {
    LoadGame();
    Step();
    // The stored durations are checked first, then the manager's own copies of them.
    for (const char* key : {keys::kShoesTime, keys::kMagnetTime, keys::kJetsTime, keys::kHeadStartTime,
                            keys::kHoverboardTime, keys::kCoins2XTime}) {
        EXPECT_FLOAT_EQ(driver.profile()->GetFloat(key), 8.0f) << key;
    }
    for (float seconds : {manager().shoesTime, manager().magnetTime, manager().jetsTime, manager().headStartTime,
                          manager().hoverboardTime, manager().coins2XTime}) {
        EXPECT_FLOAT_EQ(seconds, 8.0f);
    }
    EXPECT_FLOAT_EQ(manager().magnetImage->fillAmount, 1.0f);

    // The next launch reads what is stored, and the menu's upgrade shop sets it from the magnet's level within a
    // second (level 3: 12 s).
    driver.profile()->SetFloat(keys::kMagnetTime, 12.0f);
    // Level and duration are stored as a matching pair, because the shop derives the duration from
    // the level and would soon write over a value that does not fit.
    driver.profile()->SetInt(keys::kMagnetUpgradeTimes, 3);
    StartStandingRun();
    EXPECT_FLOAT_EQ(manager().magnetTime, 12.0f);
    // The manager took its 12 s when the game loaded, so its own field is set back by hand along
    // with the stored pair. The magnet below then runs for 8 s.
    driver.profile()->SetInt(keys::kMagnetUpgradeTimes, 1);
    driver.profile()->SetFloat(keys::kMagnetTime, 8.0f);
    manager().magnetTime = 8.0f;

    TakePickup(Pickup::Kind::Magnet);
    const double on = Time::Now();
    EXPECT_TRUE(IsShown(manager().magnetUI));
    // Nearly half of the 8 s is gone by then, so the fill should be close to 0.5; the window of
    // 0.1 either way leaves room for the slowed start.
    RunFor(4.0);
    EXPECT_GT(manager().magnetImage->fillAmount, 0.4f);
    EXPECT_LT(manager().magnetImage->fillAmount, 0.6f);
    ASSERT_TRUE(RunUntil([&] { return !manager().isMagnet; }, 6.0));
    EXPECT_NEAR(Time::Now() - on, 8.0, 0.05);  // game seconds
    EXPECT_FALSE(runner()._haveMagnet);
    EXPECT_FALSE(IsShown(manager().magnetUI));
    // The bar is filled again when the power-up ends, ready for the next one.
    EXPECT_FLOAT_EQ(manager().magnetImage->fillAmount, 1.0f);
    EXPECT_FALSE(manager().ifPowerUpActivated);
}

// The first placement of a run, over a few seeds: 5 to 9 s of live play, into the power-up point of the patch
// laid last, as its child.
class FirstPlacementTest : public PowerUpsManagerTest, public ::testing::WithParamInterface<uint32_t> {
protected:
    // GetParam is static and GoogleTest sets the parameter before it builds the fixture, so the
    // seed can go up to the first base although WithParamInterface is listed after it.
    FirstPlacementTest() : PowerUpsManagerTest(PowerUpOptions{.seed = GetParam()}) {}
};

TEST_P(FirstPlacementTest, ComesFiveToNineSecondsIntoLivePlayAtThePointOfThePatchLaidLast) {
    StartStandingRun();
    const double live = Time::Now();
    ASSERT_TRUE(RunUntil([&] { return Placed() != nullptr; }, 10.0));
    const double after = Time::Now() - live;
    // Checked against the manager's own figure and then against the fixed range, so a figure that
    // is itself out of range fails as well. The 0.05 s allows for the placement falling on a
    // frame.
    EXPECT_NEAR(after, manager().FirstPlacementTime(), 0.05);
    EXPECT_GE(after, 5.0 - 0.05);
    EXPECT_LE(after, 9.0 + 0.05);
    GameObject* patch = generator().latestEnvironment.Get();
    EXPECT_EQ(Placed()->Parent(), patch);
    const glm::vec3 point = patch->GetComponent<ObstacleManager>()->powerupTransforms->transform.Position();
    EXPECT_LT(glm::length(Placed()->transform.Position() - point), 1e-3f);
    EXPECT_TRUE(manager().isPowerupPresentInEnv);
}

INSTANTIATE_TEST_SUITE_P(Seeds, FirstPlacementTest, ::testing::Values(1u, 2u, 3u, 4u));

TEST_F(PowerUpsManagerTest, PlacementsComeAtLeastTwentySecondsApartAndOnlyWhileNothingLiesOrRuns) {
    StartStandingRun();
    std::vector<double> placed;
    // With the first placement no sooner than 5 s and gaps of at least 20 s, 80 s holds four at
    // most, at 5, 25, 45 and 65 s. Three are needed for two gaps to compare.
    const double end = Time::Now() + 80.0;
    while (Time::Now() < end) {
        Step();
        // A pickup is passed in the very frame it appears, so its time on the track adds nothing
        // to the gap measured.
        if (!Placed()) continue;
        placed.push_back(Time::Now());
        PassIt();
    }
    ASSERT_GE(placed.size(), 3u);
    for (size_t i = 1; i < placed.size(); ++i) EXPECT_GE(placed[i] - placed[i - 1], 20.0 - 0.05) << i;

    // While a power-up runs the countdown stands still.
    TakePickup(Pickup::Kind::Magnet);
    const float countdown = manager().powerUpInstantiateTime;
    // Shorter than the magnet's 8 s, so the power-up is still running when the countdown is
    // compared.
    RunFor(3.0);
    EXPECT_FLOAT_EQ(manager().powerUpInstantiateTime, countdown);
    EXPECT_EQ(Placed(), nullptr);
}

TEST_F(PowerUpsManagerTest, OnlyOneMysteryBoxUntilTheMenusClearTheirFlag) {
    StartStandingRun();
    // Every live frame a placement, its pickup passed at once.
    manager().placementGap = 0.0f;
    // With the gap and both bounds at zero the countdown restarts at zero after every placement;
    // the line below does the same for the first one.
    manager().placementMin = manager().placementMax = 0;
    manager().powerUpInstantiateTime = 0.0f;
    // Counts pickups by their first kind over the given number of frames. Looking up a kind that
    // never came adds it with a count of 0, so the checks below can index the result freely.
    auto count = [&](int frames) {
        std::map<Pickup::Kind, int> kinds;
        for (int i = 0; i < frames; ++i) {
            Step();
            if (!Placed()) continue;
            ++kinds[Placed()->GetComponent<Pickup>()->FirstKind()];
            PassIt();
        }
        return kinds;
    };
    UIManager::ins->isMysteryBoxPickedUp = true;
    std::map<Pickup::Kind, int> held = count(300);
    EXPECT_EQ(held[Pickup::Kind::MysteryBox], 0);
    // Shows that pickups were being placed at all; without it, zero boxes could just mean an empty
    // count.
    EXPECT_GT(held[Pickup::Kind::Magnet], 0);
    UIManager::ins->isMysteryBoxPickedUp = false;
    EXPECT_GT(count(300)[Pickup::Kind::MysteryBox], 0);
}

TEST_F(PowerUpsManagerTest, TheBarsAndTheCountdownStandStillWhileTheGameIsPaused) {
    StartStandingRun();
    TakePickup(Pickup::Kind::PowerShoes);
    RunFor(1.0);
    const float bar = manager().shoesImage->fillAmount;
    controller().PauseGameFunction();
    RunFor(2.0);
    EXPECT_FLOAT_EQ(manager().shoesImage->fillAmount, bar);
    controller().ResumeGameFunction();
    // The pause does not have to end at once on resuming, so the test waits for the flag to drop
    // before it expects the bar to move.
    ASSERT_TRUE(RunUntil([&] { return !controller().isPaused; }, 4.0));
    Step(2);
    EXPECT_LT(manager().shoesImage->fillAmount, bar);

    // A running power-up holds the countdown by itself, which would hide whether the pause does.
    // It is ended first, and one frame passes before the countdown is read.
    runner().DisableSneakers();
    Step();
    const float countdown = manager().powerUpInstantiateTime;
    controller().PauseGameFunction();
    RunFor(2.0);
    EXPECT_FLOAT_EQ(manager().powerUpInstantiateTime, countdown);
    // The pause panel on its own holds them too.
    controller().isPaused = false;
    Time::SetScale(1.0f);
    ASSERT_TRUE(IsShown(UIManager::ins->pausedPanel));
    RunFor(1.0);
    EXPECT_FLOAT_EQ(manager().powerUpInstantiateTime, countdown);
}

TEST_F(PowerUpsManagerTest, APickupSlowsTheGameForFourTenthsReversesTheBannerAtSixAndHidesItAtTwelve) {
    StartStandingRun();
    TakePickup(Pickup::Kind::Magnet);
    // All three marks below are measured from here in game seconds: full speed at 0.4, the
    // reversed banner at 0.6 and the hidden banner at 1.2. At scale 0.7 the first 0.4 s take about
    // 0.57 s of real time.
    const double picked = Time::Now();
    EXPECT_FLOAT_EQ(Time::Scale(), 0.7f);
    ASSERT_TRUE(IsShown(manager().pickedUpImage));
    EXPECT_TRUE(IsShown(manager().powerUpImages[1]));  // the magnet's icon
    EXPECT_EQ(manager().powerUpName->text, "MAGNET PICKED UP");
    Animator& banner = *manager().pickedUpImage->GetComponent<Animator>();
    EXPECT_EQ(banner.CurrentStateName(), "PowerUpPicked");

    ASSERT_TRUE(RunUntil([] { return Time::Scale() == 1.0f; }, 2.0));
    EXPECT_NEAR(Time::Now() - picked, 0.4, 0.03);  // the first live frame after the 0.4 s delayed call
    ASSERT_TRUE(RunUntil([&] { return banner.CurrentStateName() == "PowerUpPickedReversed"; }, 1.0));
    EXPECT_NEAR(Time::Now() - picked, 0.6, 0.02);
    ASSERT_TRUE(RunUntil([&] { return !IsShown(manager().pickedUpImage); }, 1.0));
    EXPECT_NEAR(Time::Now() - picked, 1.2, 0.02);
    EXPECT_FALSE(IsShown(manager().powerUpImages[1]));
}

TEST_F(PowerUpsManagerTest, TheActivePickupComesOffTheTrackAndTheRunsEndClearsTheRunningFlags) {
    StartStandingRun();
    manager().powerUpInstantiateTime = 0.0f;
    Step();
    // A reference of the test's own, since the manager's is empty once the pickup comes off the
    // track.
    Ref<GameObject> pickup = Placed();
    ASSERT_TRUE(pickup);
    EXPECT_TRUE(manager().IsPlaced(*pickup));
    manager().DestroyActivePowerUp();
    EXPECT_FALSE(manager().IsPlaced(*pickup));
    EXPECT_FALSE(pickup->ActiveInHierarchy());  // back in the pool, off the track
    EXPECT_EQ(Placed(), nullptr);

    // All five are set by hand without starting a power-up, so a flag the run's end forgets stays
    // true and is caught.
    manager().isHoverboard = manager().isMagnet = manager().isShoes = manager().isJet = manager().is2XCoins = true;
    controller().EndGame();
    EXPECT_FALSE(manager().isHoverboard || manager().isMagnet || manager().isShoes || manager().isJet ||
                 manager().is2XCoins);
}

TEST_F(PowerUpsManagerTest, ATriggerOnTheManagersOwnObjectGivesTheRunnerTheShoesFlag) {
    StartStandingRun();
    // The manager's object carries the trigger here and no pickup is involved, so the flag must
    // come from the manager's own trigger handling.
    auto* box = manager().gameObject().AddComponent<BoxCollider>();
    box->SetTrigger(true);
    box->SetSize(glm::vec3(2.0f));
    PutAtRunner(manager().gameObject(), {0.0f, 1.0f, 0.0f});
    Step(2);
    EXPECT_TRUE(runner()._haveSneaker);
}

class LowEndPowerUpsTest : public PowerUpsManagerTest {
protected:
    LowEndPowerUpsTest() : PowerUpsManagerTest(PowerUpOptions{.capablePhone = false}) {}
};

TEST_F(LowEndPowerUpsTest, NothingIsPlacedNoBarRunsDownAndThePickupsSlowMotionStillEnds) {
    StartStandingRun();
    // Longer than the 9 s by which the first pickup is due on a capable phone.
    RunFor(12.0);
    EXPECT_EQ(Placed(), nullptr);
    TakePickup(Pickup::Kind::Magnet);
    EXPECT_FLOAT_EQ(Time::Scale(), 0.7f);
    RunFor(2.0);
    EXPECT_FLOAT_EQ(Time::Scale(), 1.0f);
    // The magnet is on but its bar has not moved; on a capable phone two seconds would have taken
    // it down to about three quarters.
    EXPECT_TRUE(manager().isMagnet);
    EXPECT_FLOAT_EQ(manager().magnetImage->fillAmount, 1.0f);
}

}  // namespace
}  // namespace lr::test
