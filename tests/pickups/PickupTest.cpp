// The seven pickups on the real game scene: what each starts, shows and raises, the order of kinds, the bursts,
// the banner, and the companion trigger that takes a passed pickup off the track.
#include <set>

#include <nlohmann/json.hpp>

#include "chase/CameraFollow.h"
#include "platform/animation/Animator.h"
#include "platform/core/EventLog.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Renderable.h"
#include "support/PowerUpFixture.h"
#include "ui/UIManager.h"

namespace lr::test {
namespace {

using Kind = Pickup::Kind;

// Hands its options up to PowerUpFixture unchanged, so a subclass can run the same helpers on
// another kind of phone; tests on this class itself use the default options.
class PickupTest : public PowerUpFixture {
protected:
    explicit PickupTest(PowerUpOptions phone = {}) : PowerUpFixture(phone) {}
};

TEST_F(PickupTest, EachKindStartsItsPowerUpOrRaisesItsFlagShowsItsBannerAndLeavesTheTrack) {
    // The flags are reached through functions and the panel through a member pointer, so the table
    // holds no address of a scene object. They are applied to whatever runner() and manager()
    // return once the row's run has started.
    struct Case {
        Kind kind;
        // Null together with managerFlag and panel for the mystery box and the keys, which start
        // no power-up; the loop tests just this one before it uses all three.
        bool* (*runnerFlag)(Character&);
        bool* (*managerFlag)(PowerUpsManager&);
        Ref<GameObject> PowerUpsManager::*panel;
        int icon;  // -1: no banner
        const char* text;
    };
    const Case cases[] = {
        {Kind::JetPack, [](Character& r) { return &r._haveJet; }, [](PowerUpsManager& m) { return &m.isJet; },
         &PowerUpsManager::jetsUI, 4, "FLYING JET PICKED UP"},
        {Kind::Hoverboard, [](Character& r) { return &r._haveHoverboard; },
         [](PowerUpsManager& m) { return &m.isHoverboard; }, &PowerUpsManager::hoverboardUI, 0, "HOVERBOARD PICKED UP"},
        {Kind::PowerShoes, [](Character& r) { return &r._haveSneaker; }, [](PowerUpsManager& m) { return &m.isShoes; },
         &PowerUpsManager::shoesUI, 3, "POWER SHOES PICKED UP"},
        {Kind::DoubleCoins, [](Character& r) { return &r._have2XCoins; },
         [](PowerUpsManager& m) { return &m.is2XCoins; }, &PowerUpsManager::coins2XUI, 2, "2X COINS PICKED UP"},
        {Kind::Magnet, [](Character& r) { return &r._haveMagnet; }, [](PowerUpsManager& m) { return &m.isMagnet; },
         &PowerUpsManager::magnetUI, 1, "MAGNET PICKED UP"},
        {Kind::MysteryBox, nullptr, nullptr, nullptr, 5, "MYSTERY BOX PICKED UP"},
        {Kind::Keys, nullptr, nullptr, nullptr, -1, nullptr},
    };
    // Every row starts a run of its own: the last two expect ifPowerUpActivated to be false
    // although the five before them expect it true.
    for (const Case& c : cases) {
        SCOPED_TRACE(Pickup::KindName(c.kind));
        std::vector<nlohmann::json> pickups;
        StartStandingRun();
        // The sink is a plain function and reaches the vector through the void pointer. The vector
        // lives for one pass of the loop, so the log is closed right after the pickup, before a
        // failing ASSERT can leave the test with the sink still pointing at it.
        EventLog::OpenSink(
            [](std::string_view line, void* out) {
                auto event = nlohmann::json::parse(line);
                if (event["type"] == "pickup") static_cast<std::vector<nlohmann::json>*>(out)->push_back(event);
            },
            &pickups);
        // Without this the later check for false would hold even if taking the pickup left the
        // flag alone.
        manager().isPowerupPresentInEnv = true;  // as if it had been placed
        TakePickup(c.kind);
        EventLog::Close();
        ASSERT_EQ(pickups.size(), 1u);
        EXPECT_EQ(pickups[0]["kind"], Pickup::KindName(c.kind));
        EXPECT_TRUE(manager().isPowerUpPickedUp == false);  // taken up by the frame: the slow motion runs
        EXPECT_FLOAT_EQ(Time::Scale(), 0.7f);
        EXPECT_FALSE(manager().isPowerupPresentInEnv);
        if (c.runnerFlag) {
            EXPECT_TRUE(*c.runnerFlag(runner()));
            EXPECT_TRUE(*c.managerFlag(manager()));
            EXPECT_TRUE(IsShown(manager().*c.panel));
            EXPECT_TRUE(manager().ifPowerUpActivated);  // its start holds the next placement
        } else {
            EXPECT_FALSE(manager().ifPowerUpActivated);
        }
        // Both flags are compared in every row, so a kind that raises the other's flag fails too.
        EXPECT_EQ(UIManager::ins->isMysteryBoxPickedUp, c.kind == Kind::MysteryBox);
        EXPECT_EQ(UIManager::ins->isKeysPickedUp, c.kind == Kind::Keys);
        EXPECT_EQ(IsShown(manager().pickedUpImage), c.icon >= 0);
        // For the jet, icon 4 must be the single one shown; for keys the icon is -1, which equals
        // no index, so all must be hidden.
        for (size_t i = 0; i < manager().powerUpImages.size(); ++i) {
            EXPECT_EQ(IsShown(manager().powerUpImages[i]), static_cast<int>(i) == c.icon) << "icon " << i;
        }
        EXPECT_EQ(manager().powerUpName->text, c.text ? c.text : "");
        // The banner's entry plays for every kind, keys too.
        EXPECT_EQ(manager().pickedUpImage->GetComponent<Animator>()->CurrentStateName(), "PowerUpPicked");
        if (c.kind == Kind::JetPack) {
            EXPECT_EQ(camera()._status, CameraFollow::CameraStatus::OnJet);
        }
    }
}

// A kind is told by its shape, not its colour alone: every pickup has a look of its own, and every power-up shows
// a prop or a follower with a look on the runner.
TEST_F(PickupTest, EachKindHasALookOfItsOwnAndEachPowerUpShowsOneOnTheRunner) {
    StartStandingRun();
    // A set keeps one copy of equal ids, so two prefabs with the same look leave it one short of
    // the prefab count.
    std::set<LookId> looks;
    for (const Ref<GameObject>& prefab : manager().powerUpPrefabs) {
        // The look of a prefab may sit on a child, while the runner's props below must carry
        // theirs on the object itself.
        const Renderable* look = prefab->GetComponentInChildren<Renderable>();
        ASSERT_NE(look, nullptr);
        EXPECT_NE(look->look, kNoLook) << Pickup::KindName(prefab->GetComponent<Pickup>()->FirstKind());
        looks.insert(look->look);
    }
    EXPECT_EQ(looks.size(), manager().powerUpPrefabs.size()) << "two kinds share a look";

    Character& r = runner();
    const Ref<GameObject> props[] = {r.magnetObject,
                                     r.jetObject,
                                     r.hoverboardObject,
                                     r.sneakerObjectLeft,
                                     r.sneakerObjectRight,
                                     r.shoesForDrChar1,
                                     r.shoesForDrChar2,
                                     &r.magnetFollowingPlayer->gameObject(),
                                     &r.coins2XFollowingPlayer->gameObject()};
    for (const Ref<GameObject>& prop : props) {
        ASSERT_TRUE(prop);
        const Renderable* look = prop->GetComponent<Renderable>();
        ASSERT_NE(look, nullptr) << prop->name;
        EXPECT_NE(look->look, kNoLook) << prop->name;
    }
}

TEST_F(PickupTest, APickupWithTwoKindsActsAsTheFirstInTheOrder) {
    StartStandingRun();
    // No frame runs until PutAtRunner has moved the pickup, so all its flags are set before it can
    // be taken.
    GameObject& pickup = PickupAt(Kind::Magnet, {0.0f, 1.0f, 30.0f});
    Pickup& kinds = *pickup.GetComponent<Pickup>();
    // The flags are added from the back of the order to the front: keys do not displace the
    // magnet, the shoes do, and the jet displaces the shoes.
    kinds._haveKeys = true;
    EXPECT_EQ(kinds.FirstKind(), Kind::Magnet);
    kinds._haveSneaker = true;
    EXPECT_EQ(kinds.FirstKind(), Kind::PowerShoes);
    kinds._haveJet = true;
    EXPECT_EQ(kinds.FirstKind(), Kind::JetPack);
    PutAtRunner(pickup, {0.0f, 1.0f, 0.0f});
    Step(2);
    EXPECT_TRUE(runner()._haveJet);
    // Four flags are set on the pickup, yet just the first kind in the order may take effect.
    EXPECT_FALSE(runner()._haveMagnet);
    EXPECT_FALSE(runner()._haveSneaker);
    EXPECT_FALSE(UIManager::ins->isKeysPickedUp);
}

TEST_F(PickupTest, APassedPickupLeavesTheTrackAndTheCountdownRunsAgain) {
    StartStandingRun();
    // The opening patch's point: the right lane near its end, with nothing in the way of a runner in the middle.
    generator().latestEnvironment = generator().activeEnvironments.front();
    // A countdown at zero makes the next frame place a pickup, with no wait for the first
    // placement time.
    manager().powerUpInstantiateTime = 0.0f;
    Step();
    Ref<GameObject> pickup = manager().refferenceOfPowerUp;
    ASSERT_TRUE(pickup);
    // The pickup has to start ahead of the runner and off the middle lane; otherwise the checks
    // below would not show that it was passed rather than taken.
    ASSERT_GT(pickup->transform.Position().z, runner().transform().Position().z);
    EXPECT_FLOAT_EQ(pickup->transform.Position().x, 3.0f);
    RunOn();
    float ahead = 0.0f;  // how far the pickup lay ahead of the runner in the last frame it was on the track
    // The placed check comes first, so ahead keeps the distance from the last frame on the track
    // and is not overwritten with the position of a pickup already taken off. A negative value
    // means the runner had gone by.
    ASSERT_TRUE(RunUntil(
        [&] {
            if (!manager().IsPlaced(*pickup)) return true;
            ahead = pickup->transform.Position().z - runner().transform().Position().z;
            return false;
        },
        8.0));
    EXPECT_LT(ahead, 0.0f);  // passed it
    EXPECT_FALSE(manager().isPowerupPresentInEnv);
    EXPECT_FALSE(manager().ifPowerUpActivated);
    EXPECT_FALSE(runner()._haveSneaker || runner()._haveJet || runner()._haveMagnet || runner()._have2XCoins);
    const float countdown = manager().powerUpInstantiateTime;
    // Five frames are enough to see the countdown move; a flag left set by the passed pickup would
    // hold it still.
    Step(5);
    EXPECT_LT(manager().powerUpInstantiateTime, countdown);
}

class LowEndPickupTest : public PickupTest {
protected:
    LowEndPickupTest() : PickupTest(PowerUpOptions{.capablePhone = false}) {}
};

TEST_F(LowEndPickupTest, DoubleCoinsStillStartAndTheirBurstPlaysOnceAndTheOtherBurstsAreLeftOut) {
    StartStandingRun();
    ParticleEffect& doubleCoins = *runner().coins2XPickedUpParticleSystem;
    ParticleEffect& coin = *runner().coinParticle;
    // The coins' burst is judged by its rise from this count, the coin burst by an absolute zero.
    const int before = doubleCoins.PlayCount();
    TakePickup(Kind::DoubleCoins);
    EXPECT_TRUE(runner()._have2XCoins);
    EXPECT_TRUE(manager().is2XCoins);
    EXPECT_EQ(doubleCoins.PlayCount(), before + 1);
    EXPECT_EQ(coin.PlayCount(), 0);
    // Read before Disable2XCoins and compared after the magnet is taken, so a burst played by
    // either step would show.
    const int remaining = runner().particleSystemOnRemaingPowerup->PlayCount();
    runner().Disable2XCoins();
    TakePickup(Kind::Magnet);
    EXPECT_EQ(runner().MagnetPickedUpParticleSystem->PlayCount(), 0);
    EXPECT_EQ(runner().particleSystemOnRemaingPowerup->PlayCount(), remaining);
}

}  // namespace
}  // namespace lr::test
