// Coins on the real track: collected by touch and by the magnet, back 4.5 s later (not in the tutorial run), the
// double-coins pair, the power shoes' tall box, the row's spin, and what a low-end phone leaves out.
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "game/ProfileKeys.h"
#include "pickups/CoinsRotation.h"
#include "platform/core/EventLog.h"
#include "platform/physics/Physics.h"
#include "platform/render/ParticleEffect.h"
#include "platform/services/Haptics.h"
#include "platform/services/ProfileStore.h"
#include "support/PowerUpFixture.h"

namespace lr::test {
namespace {

class CoinsTest : public PowerUpFixture {
protected:
    explicit CoinsTest(PowerUpOptions phone = {}) : PowerUpFixture(phone) {}

    Coins& Ahead() {
        std::vector<Coins*> coins = CoinsAhead();
        EXPECT_FALSE(coins.empty());
        return *coins.front();
    }
    // Puts the coin on the runner and lets the physics find the touch.
    void Touch(Coins& coin) {
        PutAtRunner(coin.gameObject());
        Step(2);
    }
    void Away(Coins& coin) {
        PutAtRunner(coin.gameObject(), {0.0f, 0.8f, 30.0f});
        Step(2);
    }
    float BoxHeight(const Coins& coin) { return coin.coinCollider->Size().y; }
};

TEST_F(CoinsTest, ACoinTouchedTwiceWithinItsResetCountsOnceAndComesBackToCountAgain) {
    StartStandingRun();
    Coins& coin = Ahead();
    const glm::vec3 home = coin.transform().LocalPosition();
    const int32_t banked = controller().Coin;
    const int32_t run = controller().gameplayCoins;

    Touch(coin);
    EXPECT_EQ(controller().Coin, banked + 1);
    EXPECT_EQ(controller().gameplayCoins, run + 1);
    EXPECT_EQ(driver.profile()->GetInt(keys::kCoins), banked + 1);  // written through at the coin
    EXPECT_EQ(controller().coinsTextGameplay->text, std::to_string(run + 1));
    EXPECT_FALSE(coin.childCoin->ActiveSelf());
    const double collected = Time::Now();

    Away(coin);
    Touch(coin);  // the second touch, well within the 4.5 s
    EXPECT_EQ(controller().Coin, banked + 1);

    RunFor(4.3 - (Time::Now() - collected));
    EXPECT_FALSE(coin.childCoin->ActiveSelf());
    RunFor(0.3);
    EXPECT_TRUE(coin.childCoin->ActiveSelf());
    EXPECT_FALSE(coin.Collected());
    EXPECT_EQ(coin.transform().LocalPosition(), home);  // back at its place in the row

    Touch(coin);
    EXPECT_EQ(controller().Coin, banked + 2);
    EXPECT_EQ(controller().gameplayCoins, run + 2);
}

TEST_F(CoinsTest, TheMagnetPullsFromFourAndAHalfUnitsAndCollectsFromTwo) {
    StartStandingRun();
    TakePickup(Pickup::Kind::Magnet);
    ASSERT_TRUE(manager().isMagnet);
    ASSERT_TRUE(RunUntil([] { return Time::Scale() == 1.0f; }, 2.0));  // past the pickup's slow motion
    struct Case {
        float distance;
        bool moves;
        bool counted;
    };
    for (const Case& c : {Case{4.6f, false, false}, Case{4.4999f, true, false}, Case{1.9999f, true, true}}) {
        SCOPED_TRACE(c.distance);
        Coins& coin = Ahead();
        // Beside the runner, across the track: the distance is measured from its feet.
        PutAtRunner(coin.gameObject(), {c.distance, 0.0f, 0.0f});
        const glm::vec3 from = coin.transform().Position();
        const int32_t before = controller().Coin;
        Step();
        EXPECT_NEAR(coin.distanceWithPlayer, c.distance, 1e-3f);
        EXPECT_EQ(coin.transform().Position() != from, c.moves);
        EXPECT_EQ(controller().Coin, before + (c.counted ? 1 : 0));
        if (c.moves && !c.counted) {
            // It flies toward a point 1.7 above the runner's feet, 15 × the frame time of the way at a time.
            const glm::vec3 target = runner().transform().Position() + glm::vec3(0.0f, 1.7f, 0.0f);
            EXPECT_NEAR(glm::length(coin.transform().Position() - from), glm::length(target - from) * 0.25f, 0.01f);
        }
        Away(coin);
    }
    // A coin the magnet has drawn in is counted in the first frame it is within 2.
    Coins& coin = Ahead();
    PutAtRunner(coin.gameObject(), {4.0f, 0.0f, 0.0f});
    const int32_t before = controller().Coin;
    int frames = 0;
    while (controller().Coin == before && frames < 30) {
        Step();
        ++frames;
        if (controller().Coin == before) {
            EXPECT_GT(coin.distanceWithPlayer, 2.0f);
        }
    }
    EXPECT_EQ(controller().Coin, before + 1);
    EXPECT_LE(coin.distanceWithPlayer, 2.0f);
}

TEST_F(CoinsTest, ThePowerShoesStretchTheBoxToNineAndItComesBackTo0Point5005) {
    StartStandingRun();
    std::vector<Coins*> coins = CoinsAhead();
    ASSERT_FALSE(coins.empty());
    Coins& coin = *coins.front();
    EXPECT_FLOAT_EQ(BoxHeight(coin), 0.5005f);
    const float bottom = coin.coinCollider->Center().y - 0.5005f * 0.5f;
    TakePickup(Pickup::Kind::PowerShoes);
    Step();
    EXPECT_FLOAT_EQ(BoxHeight(coin), 9.0f);
    EXPECT_NEAR(coin.coinCollider->Center().y - 4.5f, bottom, 1e-5f);  // it grows upward from where it was
    runner().DisableSneakers();
    Step();
    EXPECT_FLOAT_EQ(BoxHeight(coin), 0.5005f);
    EXPECT_NEAR(coin.coinCollider->Center().y - 0.5005f * 0.5f, bottom, 1e-5f);
}

TEST_F(CoinsTest, TheRowsSpinWhileTheRunIsLiveAndStandStillWhilePaused) {
    StartStandingRun();
    Coins& coin = Ahead();
    const GameObject& model = *coin.childCoin;
    const glm::quat before = model.transform.LocalRotation();
    Step(10);
    const glm::quat turned = model.transform.LocalRotation();
    EXPECT_GT(std::abs(glm::dot(before, turned) - 1.0f), 1e-4f);
    controller().PauseGameFunction();
    RunFor(1.0);
    EXPECT_EQ(model.transform.LocalRotation(), turned);
}

// The row works a frame's turn out once for the coins that share a rotation: each coin still turns exactly as if it
// were spun on its own, one turned out of step by hand included.
TEST_F(CoinsTest, EachCoinOfARowTurnsAsIfItWereSpunAlone) {
    StartStandingRun();
    Coins& first = Ahead();
    const CoinsRotation& row = *first.gameObject().Parent()->GetComponent<CoinsRotation>();
    ASSERT_GE(row.coinsInList.size(), 3u);
    Transform& outOfStep = row.coinsInList[1]->Child(0)->transform;
    outOfStep.SetLocalRotation(glm::angleAxis(0.7f, glm::vec3(1.0f, 0.0f, 0.0f)));
    std::vector<glm::quat> expected;
    for (const Ref<GameObject>& coin : row.coinsInList) expected.push_back(coin->Child(0)->transform.LocalRotation());
    EXPECT_NE(expected[0], expected[1]);
    EXPECT_EQ(expected[0], expected[2]);
    for (int frame = 0; frame < 20; ++frame) {
        Step();
        const glm::quat turn(glm::radians(glm::vec3(0.0f, static_cast<float>(row.coinsSpeed), 0.0f) * Time::Delta()));
        for (size_t i = 0; i < expected.size(); ++i) {
            expected[i] = glm::normalize(expected[i] * turn);
            ASSERT_EQ(row.coinsInList[i]->Child(0)->transform.LocalRotation(), expected[i]) << "coin " << i;
        }
    }
}

// Double coins on a capable phone and on a low-end one: a coin counts 2 on both; only the capable phone shows
// the pair, makes it hop, spins the rows, buzzes and bursts.
class DoubleCoinsTest : public CoinsTest, public ::testing::WithParamInterface<bool> {
protected:
    DoubleCoinsTest() : CoinsTest(PowerUpOptions{.capablePhone = GetParam()}) {}
};

TEST_P(DoubleCoinsTest, EachCoinCountsTwoAndOnlyACapablePhoneShowsTheHoppingPair) {
    const bool capable = GetParam();
    StartStandingRun();
    std::vector<nlohmann::json> coinEvents;
    EventLog::OpenSink(
        [](std::string_view line, void* out) {
            auto event = nlohmann::json::parse(line);
            if (event["type"] == "coin") static_cast<std::vector<nlohmann::json>*>(out)->push_back(event);
        },
        &coinEvents);
    Coins& single = Ahead();
    Haptics::ResetCounts();
    const int bursts = runner().coinParticle->PlayCount();
    Touch(single);
    EXPECT_EQ(Haptics::PulseCount(), capable ? 1 : 0);
    EXPECT_EQ(runner().coinParticle->PlayCount(), bursts + (capable ? 1 : 0));

    TakePickup(Pickup::Kind::DoubleCoins);
    ASSERT_TRUE(manager().is2XCoins);
    std::vector<Coins*> coins = CoinsAhead();
    ASSERT_GE(coins.size(), 2u);
    Coins& pair = *coins.front();
    Step();
    EXPECT_EQ(pair.childCoin1->ActiveSelf(), capable);
    // The hop: a tenth up each frame from the start.
    Step(3);
    EXPECT_EQ(pair.childCoin->transform.LocalPosition().y > 0.25f, capable);
    if (capable) {
        EXPECT_NE(pair.childCoin->transform.LocalPosition().x, pair.childCoin1->transform.LocalPosition().x);
    }

    const int32_t banked = controller().Coin;
    const int32_t run = controller().gameplayCoins;
    Touch(pair);
    EXPECT_EQ(controller().Coin, banked + 2);
    EXPECT_EQ(controller().gameplayCoins, run + 2);
    EXPECT_FALSE(pair.childCoin->ActiveSelf());
    EXPECT_FALSE(pair.childCoin1->ActiveSelf());
    EventLog::Close();
    ASSERT_EQ(coinEvents.size(), 2u);
    EXPECT_EQ(coinEvents[0]["value"], 1);
    EXPECT_EQ(coinEvents[1]["value"], 2);
    EXPECT_EQ(coinEvents[1]["total"], controller().Coin);

    // The rows spin only on a capable phone.
    const CoinsRotation* row = coins[1]->gameObject().Parent()->GetComponent<CoinsRotation>();
    EXPECT_EQ(row->Enabled(), capable);

    // When double coins end the pair comes down to one coin.
    runner().Disable2XCoins();
    Step();
    EXPECT_FALSE(coins[1]->childCoin1->ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Phones, DoubleCoinsTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& phone) {
                             return phone.param ? "Capable" : "LowEnd";
                         });

class TutorialCoinsTest : public CoinsTest {
protected:
    TutorialCoinsTest() : CoinsTest(PowerUpOptions{.tutorialPlayed = false}) {}
};

TEST_F(TutorialCoinsTest, ACoinTouchedInTheTutorialStaysCollectedAndOneTheMagnetTookComesBack) {
    StartStandingRun();
    std::vector<Coins*> coins = CoinsAhead(0.0f);
    ASSERT_GE(coins.size(), 2u) << "the tutorial track has coins";
    Coins& touched = *coins[0];
    const int32_t banked = controller().Coin;
    Touch(touched);
    EXPECT_EQ(controller().Coin, banked + 1);
    RunFor(5.0);
    EXPECT_TRUE(touched.Collected());
    EXPECT_FALSE(touched.childCoin->ActiveSelf());

    Coins& pulled = *coins[1];
    manager().isMagnet = true;
    PutAtRunner(pulled.gameObject(), {1.5f, 0.0f, 0.0f});
    Step();
    EXPECT_EQ(controller().Coin, banked + 2);
    manager().isMagnet = false;
    RunFor(4.6);
    EXPECT_FALSE(pulled.Collected());
    EXPECT_TRUE(pulled.childCoin->ActiveSelf());
}

}  // namespace
}  // namespace lr::test
