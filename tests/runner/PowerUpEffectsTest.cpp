// The runner's power-up operations on the real game scene: what each start and end switches, the double tap's
// hoverboard from the stock, the board's one absorbed hit, what death and the run's end switch off, the shoes'
// hidden scenery, the jet flight with its camera, its end and its landing, and pausing on a power-up.
#include "chase/CameraFollow.h"
#include "game/Layers.h"
#include "game/ProfileKeys.h"
#include "platform/physics/Physics.h"
#include "platform/render/ParticleEffect.h"
#include "platform/services/ProfileStore.h"
#include "support/PowerUpFixture.h"
#include "world/ObstacleManager.h"

namespace lr::test {
namespace {

// The tests switch power-ups by calling the runner directly or through pickups, taps and deaths,
// then compare three views of the same state: the runner's own flags and props, the manager's
// flags and panels, and the animator's pose values.
class PowerUpEffectsTest : public PowerUpFixture {
protected:
    // The two animator floats together tell the poses apart: the jet expects 3 and 1, the board 1
    // and 1, the shoes 2 and 0, and no power-up 0 and 0.
    float Item() { return runner().anim->GetFloat("item"); }
    float Normal() { return runner().anim->GetFloat("normal"); }
    // An unassigned reference counts as not shown, so a false result alone does not prove that the
    // object exists; the matching true check made while the power-up is on does that.
    bool Shown(const Ref<GameObject>& object) { return object && object->ActiveSelf(); }
    // The box is 10 long and centred 5 beyond `ahead`, so its near face stands exactly `ahead`
    // units in front of the runner's position. Its centre at 1.6 is half its height of 3.2, which
    // puts its underside at zero.
    GameObject* Train(float ahead) {
        GameObject* train = driver.engine().CreateObject("Train");
        train->tag = "Train";
        train->layer = kObstacleLayer;
        train->transform.SetPosition({0.0f, 1.6f, runner().transform().Position().z + ahead + 5.0f});
        train->AddComponent<BoxCollider>()->SetSize({2.6f, 3.2f, 10.0f});
        return train;
    }
};

TEST_F(PowerUpEffectsTest, EachStartSwitchesItsPropPoseFlagAndPanelOnAndItsEndSwitchesThemOff) {
    struct Case {
        const char* name;
        void (Character::*enable)();
        void (Character::*disable)();
        // A null member pointer must not be applied to an object, so the loop tests this one and
        // the follower before using them.
        Ref<GameObject> Character::*prop;  // null: none
        bool PowerUpsManager::*flag;
        Ref<GameObject> PowerUpsManager::*panel;
        float item, normal;
        Ref<ParticleEffect> Character::*follower;  // null: none
    };
    // The last two rows share one flag, panel and pose: the board and its protection are started
    // and ended by different methods but must leave the same state behind.
    const Case cases[] = {
        {"magnet", &Character::EnableMagnet, &Character::DisableMagnet, &Character::magnetObject,
         &PowerUpsManager::isMagnet, &PowerUpsManager::magnetUI, 0.0f, 0.0f, &Character::magnetFollowingPlayer},
        {"double coins", &Character::Enable2XCoins, &Character::Disable2XCoins, nullptr, &PowerUpsManager::is2XCoins,
         &PowerUpsManager::coins2XUI, 0.0f, 0.0f, &Character::coins2XFollowingPlayer},
        {"jet pack", &Character::EnableJet, &Character::DisableJet, &Character::jetObject, &PowerUpsManager::isJet,
         &PowerUpsManager::jetsUI, 3.0f, 1.0f, nullptr},
        {"power shoes", &Character::EnableSneakers, &Character::DisableSneakers, &Character::shoesForDrChar1,
         &PowerUpsManager::isShoes, &PowerUpsManager::shoesUI, 2.0f, 0.0f, nullptr},
        {"hoverboard", &Character::EnableHoverboards, &Character::DisableHoverboard, &Character::hoverboardObject,
         &PowerUpsManager::isHoverboard, &PowerUpsManager::hoverboardUI, 1.0f, 1.0f, nullptr},
        {"board's protection", &Character::EnableJump, &Character::DisableJump, nullptr, &PowerUpsManager::isHoverboard,
         &PowerUpsManager::hoverboardUI, 1.0f, 1.0f, nullptr},
    };
    // One run serves the whole table, so a row that fails to clean up also disturbs the rows after
    // it, above all the board's, which is refused while another power-up is on.
    StartStandingRun();
    for (const Case& c : cases) {
        // The parentheses are required because a call binds tighter than the pointer-to-member
        // operator.
        SCOPED_TRACE(c.name);
        (runner().*c.enable)();
        EXPECT_TRUE(manager().*c.flag);
        EXPECT_TRUE(manager().ifPowerUpActivated);
        EXPECT_TRUE(manager().isPowerupPresentInEnv);
        EXPECT_TRUE(Shown(manager().*c.panel));
        if (c.prop) {
            EXPECT_TRUE(Shown(runner().*c.prop));
        }
        if (c.follower) {
            EXPECT_TRUE((runner().*c.follower)->IsEmitting());
        }
        EXPECT_FLOAT_EQ(Item(), c.item);
        EXPECT_FLOAT_EQ(Normal(), c.normal);
        Step(30);
        (runner().*c.disable)();
        EXPECT_FALSE(manager().*c.flag);
        EXPECT_FALSE(manager().ifPowerUpActivated);
        EXPECT_FALSE(manager().isPowerupPresentInEnv);
        EXPECT_FALSE(Shown(manager().*c.panel));
        if (c.prop) {
            EXPECT_FALSE(Shown(runner().*c.prop));
        }
        if (c.follower) {
            EXPECT_FALSE((runner().*c.follower)->gameObject().ActiveSelf());
        }
        EXPECT_FLOAT_EQ(Item(), 0.0f);
        // The flags of the other power-ups are checked as well, so an end that leaves a
        // neighbour's flag set fails here.
        EXPECT_FALSE(runner()._haveMagnet || runner()._have2XCoins || runner()._haveJet || runner()._haveSneaker ||
                     runner()._haveHoverboard);
        Step(70);  // past the jet's landing step
    }
    // A board is refused while another power-up runs.
    runner().EnableMagnet();
    // The magnet is deliberately left on, so this call has to change neither the board's flag nor
    // its prop.
    runner().EnableHoverboards();
    EXPECT_FALSE(runner()._haveHoverboard);
    EXPECT_FALSE(Shown(runner().hoverboardObject));
}

TEST_F(PowerUpEffectsTest, ADoubleTapSpendsAStoredBoardOnlyWithStockAndNoPowerUpOn) {
    struct Case {
        const char* name;
        int stock;
        bool magnet;
        bool spends;
    };
    for (const Case& c : {Case{"in stock", 1, false, true}, Case{"none left", 0, false, false},
                          Case{"with the magnet on", 1, true, false}}) {
        SCOPED_TRACE(c.name);
        driver.profile()->SetInt(keys::kTotalKeys, 5);  // a returning player: the stock is read, not defaulted
        // The stock has to be in the profile before the run is started, since the test never hands
        // it to the controller directly.
        driver.profile()->SetInt(keys::kTotalHoverBoard, c.stock);
        StartStandingRun();
        if (c.magnet) runner().EnableMagnet();
        RunFor(0.5);  // past the scene's first, longer tap window
        Tap();
        Tap();
        RunFor(0.2);
        EXPECT_EQ(runner()._haveHoverboard, c.spends);
        EXPECT_EQ(Shown(runner().hoverboardObject), c.spends);
        // Only the first case spends, taking the stock from 1 to 0; the others must keep 0 and 1.
        // The running count and the saved one are compared separately, so a spend that is not
        // stored is noticed.
        EXPECT_EQ(controller().totalHoverBoardAvailable, c.spends ? c.stock - 1 : c.stock);
        EXPECT_EQ(driver.profile()->GetInt(keys::kTotalHoverBoard), c.spends ? c.stock - 1 : c.stock);
        if (c.spends) {
            EXPECT_FLOAT_EQ(Item(), 1.0f);
            EXPECT_TRUE(manager().isHoverboard);
        }
    }
}

TEST_F(PowerUpEffectsTest, AHoverboardAbsorbsOneFatalHitAndTheNextOneKills) {
    StartStandingRun();
    runner().EnableHoverboards();
    ASSERT_TRUE(runner()._haveHoverboard);
    // The magnet has to come after the board, because a board is refused once another power-up is
    // on.
    runner().EnableMagnet();  // a board save ends every power-up
    RunOn();
    Train(3.0f);
    ASSERT_TRUE(RunUntil([&] { return !runner()._haveHoverboard; }, 2.0));
    EXPECT_FALSE(runner().Dead);
    EXPECT_FALSE(Shown(runner().hoverboardObject));
    EXPECT_FALSE(manager().isHoverboard);
    EXPECT_FALSE(runner()._haveMagnet);
    RunFor(0.5);
    // A new train is needed for the second hit, because a board save switches off the obstacles
    // near the runner for several seconds.
    Train(3.0f);
    ASSERT_TRUE(RunUntil([&] { return runner().Dead; }, 2.0));
}

TEST_F(PowerUpEffectsTest, DeathEndsTheDoubleCoinsJetMagnetAndShoesAndTheRunsEndItsFlags) {
    StartStandingRun();
    runner().Enable2XCoins();
    runner().EnableMagnet();
    runner().EnableSneakers();
    runner().EnableJet();
    // No board is on here, as it would absorb the death and leave the power-ups' end untested; the
    // assertion below confirms that the runner really died.
    runner().DeathPlayer("death_bounce");
    ASSERT_TRUE(runner().Dead);
    EXPECT_FALSE(runner()._have2XCoins || runner()._haveMagnet || runner()._haveSneaker || runner()._haveJet);
    EXPECT_FALSE(manager().is2XCoins || manager().isMagnet || manager().isShoes || manager().isJet);
    EXPECT_FALSE(manager().ifPowerUpActivated);
}

TEST_F(PowerUpEffectsTest, EndingThePowerShoesBringsBackTheSceneryTheyHid) {
    StartStandingRun();
    // This is a reference to the runner's own list, so the loops below read its current contents.
    // The check for an empty list matters because those loops would otherwise pass without testing
    // anything.
    const std::vector<Ref<GameObject>>& hidden = runner().hideWhenInShoesPowerup;
    ASSERT_FALSE(hidden.empty()) << "the patches' overhead scenery";
    for (const Ref<GameObject>& object : hidden) ASSERT_TRUE(object->ActiveSelf());
    runner().EnableSneakers();
    EXPECT_TRUE(Shown(runner().shoesForDrChar1));  // the first character's own shoes
    EXPECT_FALSE(Shown(runner().sneakerObjectLeft));
    for (const Ref<GameObject>& object : hidden) EXPECT_FALSE(object->ActiveSelf());
    runner().DisableSneakers();
    for (const Ref<GameObject>& object : hidden) EXPECT_TRUE(object->ActiveSelf());
    EXPECT_FALSE(Shown(runner().shoesForDrChar1));
    // Another character wears the sneakers.
    controller().characterNumber = 1;
    // The character number is changed while the shoes are off, so this start has to pick the prop
    // for the new character.
    runner().EnableSneakers();
    EXPECT_TRUE(Shown(runner().sneakerObjectLeft));
    EXPECT_TRUE(Shown(runner().sneakerObjectRight));
    EXPECT_FALSE(Shown(runner().shoesForDrChar1));
}

TEST_F(PowerUpEffectsTest, EndingAJetThatIsNotOnStillPutsTheCameraBackAndAsksForTheLanding) {
    StartStandingRun();
    // The camera's state is set by hand while the jet's flag stays off, which makes an end without
    // a start. No time passes afterwards, so the last check sees only that the landing call is
    // pending, not its effect.
    camera()._status = CameraFollow::CameraStatus::OnJet;
    ASSERT_FALSE(runner()._haveJet);
    runner().DisableJet();
    EXPECT_EQ(camera()._status, CameraFollow::CameraStatus::Normal);
    EXPECT_TRUE(generator().IsInvoking("ShowObjectsAfterJet"));
}

TEST_F(PowerUpEffectsTest, AJetFlightClimbsToSixFliesThreeTimesAsFastWithTheCameraAndEndsWithItsBar) {
    StartStandingRun();
    RunOn();
    KeepABoardUnderTheRunner();  // whatever the landing meets
    // The scenery is collected before the pickup, so the same objects can be checked hidden in
    // flight and shown again after landing.
    std::vector<Ref<GameObject>> overhead;
    for (const Ref<ObstacleManager>& patch : generator().obstacleManagerOnPatch) {
        for (const Ref<GameObject>& object : patch->hideObjectsInJet) overhead.push_back(object);
    }
    ASSERT_FALSE(overhead.empty());
    TakePickup(Pickup::Kind::JetPack);
    const double start = Time::Now();
    ASSERT_TRUE(runner()._haveJet);
    for (const Ref<GameObject>& object : overhead) EXPECT_FALSE(object->ActiveSelf());
    // Three seconds let the climb finish, so the next second measures level flight: 21 units in
    // one second is three times 7.
    RunFor(3.0);
    const float z = runner().transform().Position().z;
    RunFor(1.0);
    EXPECT_NEAR(runner().transform().Position().z - z, 21.0f, 0.5f);  // three times the game speed
    EXPECT_NEAR(runner().transform().Position().y, 6.0f, 0.05f);
    EXPECT_EQ(camera()._status, CameraFollow::CameraStatus::OnJet);
    // The rig keeps behind and above the flyer.
    const glm::vec3 rig = camera().transform().Position();
    EXPECT_NEAR(runner().transform().Position().z - rig.z, 7.5f, 0.1f);
    EXPECT_GT(rig.y, 8.0f);

    // About four seconds have been flown by now, so roughly four of the eight remain and the limit
    // of six leaves room.
    ASSERT_TRUE(RunUntil([&] { return !runner()._haveJet; }, 6.0));
    EXPECT_NEAR(Time::Now() - start, 8.0, 0.05);  // jetsTime
    EXPECT_FALSE(manager().isJet);
    EXPECT_EQ(camera()._status, CameraFollow::CameraStatus::Normal);
    ASSERT_TRUE(RunUntil([&] { return runner().IsGrounded(); }, 3.0));
    RunFor(1.3);
    for (const Ref<GameObject>& object : overhead) EXPECT_TRUE(object->ActiveSelf());

    // A second flight climbs from the ground again.
    const float ground = runner().transform().Position().y;
    // The height is compared after only two frames: a flight that started from the previous one's
    // height of 6 would already be far more than one unit up.
    runner().EnableJet();
    Step(2);
    EXPECT_LT(runner().transform().Position().y - ground, 1.0f);
}

TEST_F(PowerUpEffectsTest, PausingKeepsTheJetsPoseAndResumingBringsBackTheBoardOnlyWhileItRuns) {
    StartStandingRun();
    runner().EnableJet();
    controller().PauseGameFunction();
    EXPECT_FLOAT_EQ(Item(), 4.0f);
    controller().ResumeGameFunction();
    // Resuming does not end the pause at once, so the pose is read only after the paused flag has
    // cleared.
    ASSERT_TRUE(RunUntil([&] { return !controller().isPaused; }, 4.0));
    EXPECT_FLOAT_EQ(Item(), 3.0f);
    runner().DisableJet();

    // The jet was ended first, since the board would be refused while it was on.
    runner().EnableHoverboards();
    controller().PauseGameFunction();
    EXPECT_FALSE(Shown(runner().hoverboardObject));
    controller().ResumeGameFunction();
    ASSERT_TRUE(RunUntil([&] { return !controller().isPaused; }, 4.0));
    EXPECT_TRUE(Shown(runner().hoverboardObject));
    EXPECT_FLOAT_EQ(Item(), 1.0f);

    controller().PauseGameFunction();
    // Only the manager's flag is cleared, without calling the runner's own end method, so the
    // resume has to consult that flag before it shows the board again.
    manager().isHoverboard = false;  // the board's time ran out meanwhile
    controller().ResumeGameFunction();
    ASSERT_TRUE(RunUntil([&] { return !controller().isPaused; }, 4.0));
    EXPECT_FALSE(Shown(runner().hoverboardObject));
}

}  // namespace
}  // namespace lr::test
