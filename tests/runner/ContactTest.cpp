// How the runner's contacts with the track are classified and what each class does.
#include <cmath>

#include <nlohmann/json.hpp>

#include "game/Layers.h"
#include "platform/core/EventLog.h"
#include "platform/physics/Physics.h"
#include "platform/services/Haptics.h"
#include "support/RunFixture.h"
#include "world/BusCarMovementDynamic.h"
#include "world/EnvironmentGenerator.h"
#include "world/PatchContent.h"

namespace lr::test {
namespace {

using HitX = Character::HitX;
using HitY = Character::HitY;
using HitZ = Character::HitZ;

// The hit volume's box: 0.9 wide, 1.9 tall, 0.9 long, standing at the origin.
const Bounds kRunner{{-0.45f, 0.0f, -0.45f}, {0.45f, 1.9f, 0.45f}};

Bounds Box(glm::vec3 min, glm::vec3 max) { return Bounds{min, max}; }

TEST(ContactClassification, AcrossTheObstacleTheSideBandIs0Point33) {
    struct Case {
        float minX, maxX;  // the obstacle, 2.6 wide
        HitX expected;
    };
    const Case cases[] = {
        {0.30f, 2.90f, HitX::Left},     // the runner brushes its left edge: r = 0.075
        {-0.20f, 2.40f, HitX::Left},    // r = 0.325
        {-0.22f, 2.38f, HitX::Mid},     // r = 0.335
        {-1.30f, 1.30f, HitX::Mid},     // head-on
        {-2.38f, 0.22f, HitX::Mid},     // r = 2.265
        {-2.40f, 0.20f, HitX::Right},   // r = 2.275
        {-2.90f, -0.30f, HitX::Right},  // the runner brushes its right edge
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Character::GetHitX(kRunner, Box({c.minX, 0, 0}, {c.maxX, 1, 1})), c.expected) << c.minX;
    }
}

TEST(ContactClassification, UpTheBodyTheBandsAre0Point2And0Point33And0Point72) {
    struct Case {
        float minY, maxY;
        HitY expected;
    };
    const Case cases[] = {
        {0.0f, 0.74f, HitY::Low}, {0.0f, 0.78f, HitY::Down}, {0.0f, 1.24f, HitY::Down},
        {0.0f, 1.27f, HitY::Mid}, {0.82f, 3.0f, HitY::Mid},  {0.85f, 3.0f, HitY::UP},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Character::GetHitY(kRunner, Box({-1.3f, c.minY, 0}, {1.3f, c.maxY, 1})), c.expected) << c.maxY;
    }
}

TEST(ContactClassification, AlongTheBodyTheBandsAre0Point25And0Point72) {
    struct Case {
        float minZ, maxZ;
        HitZ expected;
    };
    const Case cases[] = {
        {0.0f, 5.0f, HitZ::Forward},      // r = 0.75
        {-0.1f, 5.0f, HitZ::Mid},         // r = 0.694
        {-5.0f, 5.0f, HitZ::Mid},         // all along the body
        {-5.0f, 0.05f, HitZ::Mid},        // r = 0.278
        {-5.0f, -0.05f, HitZ::Backward},  // r = 0.222
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Character::GetHitZ(kRunner, Box({-1.3f, 0, c.minZ}, {1.3f, 1, c.maxZ})), c.expected) << c.minZ;
    }
}

// Real contacts on the real game scene: an obstacle is put in the runner's way and the run goes on into it.
class ContactTest : public RunFixture {
protected:
    void SetUp() override {
        LoadGame();
        StartRun();
        runner().curDistance = 5.0f;  // a guard far behind: stumbles are survived
        ASSERT_TRUE(RunUntil([&] { return runner().IsGrounded(); }, 2.0));
    }
    // An obstacle `ahead` units in front of the runner, in lane `lane`, from `bottom` up, `size` big.
    GameObject* Place(const char* tag, glm::vec3 size, float ahead, float lane = 0.0f, float bottom = 0.0f) {
        GameObject* obstacle = driver.engine().CreateObject(tag);
        obstacle->tag = tag;
        obstacle->layer = kObstacleLayer;
        const float z = runner().transform().Position().z + ahead + size.z * 0.5f;
        obstacle->transform.SetPosition({lane, bottom + size.y * 0.5f, z});
        obstacle->AddComponent<BoxCollider>()->SetSize(size);
        return obstacle;
    }
    std::string_view State() { return runner().anim->CurrentStateName(); }
    // Runs until the runner's hit volume has met something (or `seconds` pass).
    bool RunUntilContact(double seconds = 2.0) {
        return RunUntil([&] { return runner().LastCollision() != nullptr; }, seconds);
    }
};

TEST_F(ContactTest, HeadOnIntoATrainAtMidHeightIsDeathBounceAndTheReviveOfferFollows) {
    Place("Train", {2.6f, 3.2f, 10.0f}, 3.0f);
    ASSERT_TRUE(RunUntilContact());
    EXPECT_EQ(runner().LastHitZ(), HitZ::Forward);
    EXPECT_EQ(runner().LastHitX(), HitX::Mid);
    EXPECT_TRUE(runner().Dead);
    EXPECT_EQ(State(), "death_bounce");
    const double died = Time::Now();
    ASSERT_TRUE(RunUntil([&] { return controller().isGameEnd; }, 3.0));
    EXPECT_NEAR(Time::Now() - died, 1.9, 0.05);
    EXPECT_TRUE(controller().isDied);
}

TEST_F(ContactTest, AMovingTrainHeadOnIsTheMovingTrainDeath) {
    Place("MovingTrain", {2.6f, 3.2f, 10.0f}, 3.0f);
    ASSERT_TRUE(RunUntilContact());
    EXPECT_TRUE(runner().Dead);
    EXPECT_EQ(State(), "death_movingTrain");
    EXPECT_TRUE(runner()._col->IsTrigger());
    EXPECT_TRUE(runner().gameObject().GetComponent<RigidBody>()->IsKinematic());
}

TEST_F(ContactTest, ClippingALowBarrierLowIsAStumbleAndTheBarrierStopsCounting) {
    GameObject* barrier = Place("Obstacles", {2.6f, 0.5f, 0.4f}, 3.0f);
    ASSERT_TRUE(RunUntilContact());
    EXPECT_EQ(runner().LastHitY(), HitY::None);  // a stumble clears the classes it acted on
    EXPECT_FALSE(runner().Dead);
    EXPECT_EQ(State(), "stumble_low");
    EXPECT_TRUE(barrier->GetComponent<BoxCollider>()->IsTrigger());
    EXPECT_FLOAT_EQ(runner().curDistance, 0.6f);  // the guard closed in
}

TEST_F(ContactTest, ABarrierAtShinHeightIsFatalUnlessJumped) {
    Place("Obstacles", {2.6f, 1.0f, 0.4f}, 3.0f);
    ASSERT_TRUE(RunUntilContact());
    EXPECT_TRUE(runner().Dead);
    EXPECT_EQ(State(), "death_lower");
}

TEST_F(ContactTest, ABushIsAStumbleAndIsNotMetTwice) {
    GameObject* bush = Place("Bush", {2.4f, 0.7f, 1.2f}, 3.0f);
    ASSERT_TRUE(RunUntilContact());
    EXPECT_FALSE(runner().Dead);
    EXPECT_EQ(State(), "stumble_low");
    EXPECT_TRUE(bush->GetComponent<BoxCollider>()->IsTrigger());
}

TEST_F(ContactTest, AHighBarrierIsFatalStandingAndPassedRolling) {
    // Rolled under from a roll begun two units before it...
    Place("Obstacles", {2.6f, 1.2f, 0.4f}, 2.0f, 0.0f, 1.2f);
    Press(Key::S);
    RunFor(1.0);
    EXPECT_FALSE(runner().Dead) << State();
    // ...and met standing.
    Place("Obstacles", {2.6f, 1.2f, 0.4f}, 3.0f, 0.0f, 1.2f);
    ASSERT_TRUE(RunUntilContact());
    EXPECT_TRUE(runner().Dead);
    EXPECT_EQ(State(), "death_upper");
}

TEST_F(ContactTest, ASideContactReturnsTheRunnerToTheLaneItCameFrom) {
    // A train alongside the right lane; the runner swerves into it from the middle.
    Place("Train", {2.6f, 3.2f, 30.0f}, -5.0f, 3.0f);
    Press(Key::D);
    ASSERT_TRUE(RunUntilContact());
    EXPECT_FALSE(runner().Dead);
    EXPECT_EQ(runner().m_Side, Character::SIDE::Mid);
    EXPECT_EQ(State(), "stumbleSideLeft");
}

// The ramp and the train as a patch lays them (the ramp ends where the train begins), at a run's slowest, middle
// and fastest speeds.
class RampTest : public ContactTest, public ::testing::WithParamInterface<float> {};

TEST_P(RampTest, ARampCarriesTheRunnerOntoATrainRoof) {
    GameController::GameSpeed = GetParam();
    const float z = runner().transform().Position().z + 4.0f;
    ObstacleDef rampDef;
    rampDef.kind = ObstacleKind::Ramp;
    rampDef.z = z;
    const ObstacleBox box = BoxOf(rampDef);
    GameObject* ramp = driver.engine().CreateObject("Ramp");
    ramp->tag = box.tag;
    ramp->layer = kObstacleLayer;
    ramp->transform.SetPosition(box.center);
    ramp->transform.SetLocalEulerDegrees({box.pitchDegrees, 0.0f, 0.0f});
    ramp->AddComponent<BoxCollider>()->SetSize(box.size);
    Place("Train", {2.6f, 3.2f, 20.0f}, z + 8.0f - runner().transform().Position().z);
    ASSERT_TRUE(RunUntil([&] { return runner().transform().Position().z > z + 14.0f || runner().Dead; }, 5.0));
    EXPECT_FALSE(runner().Dead) << State() << " "
                                << (runner().LastCollision() ? runner().LastCollision()->gameObject().name : "")
                                << " z " << runner().transform().Position().z << " x "
                                << runner().transform().Position().x << " hy " << int(runner().LastHitY()) << " hz "
                                << int(runner().LastHitZ());
    EXPECT_GT(runner().transform().Position().y, 3.0f);  // up on the roof
}

INSTANTIATE_TEST_SUITE_P(RunSpeeds, RampTest, ::testing::Values(7.0f, 12.6f, 18.4f));

TEST_F(ContactTest, AStumbleDuringARollEndsTheRollCleanly) {
    Press(Key::S);
    ASSERT_TRUE(runner().InRoll);
    runner().Stumble("stumble_low", 0);
    EXPECT_FALSE(runner().InRoll);
    EXPECT_EQ(runner().m_state, Character::State::Run);
    EXPECT_FLOAT_EQ(runner()._col->Height(), 2.0f);
}

TEST_F(ContactTest, AStumbleRightAfterAResetStillLetsTheCameraFollow) {
    runner().ResetMe();
    camera().PosTaken = false;
    runner().Stumble("stumble_low", 0);
    RunFor(0.3);
    EXPECT_TRUE(camera().PosTaken);
}

TEST_F(ContactTest, AHoverboardTakesAFatalHitAndClearsTheObstaclesAroundForSevenAndAHalfSeconds) {
    runner()._haveHoverboard = true;
    GameObject* near = Place("Obstacles", {2.6f, 1.0f, 0.4f}, 10.0f, 3.0f);
    GameObject* far = Place("Obstacles", {2.6f, 1.0f, 0.4f}, 40.0f, 3.0f);
    Haptics::ResetCounts();
    runner().DeathPlayer("death_bounce");
    EXPECT_FALSE(runner().Dead);
    EXPECT_TRUE(runner().CanInput);
    EXPECT_FALSE(near->ActiveSelf());
    EXPECT_TRUE(far->ActiveSelf());
    EXPECT_GE(Haptics::PulseCount(), 1);
    RunFor(7.4);
    EXPECT_FALSE(near->ActiveSelf());
    RunFor(0.2);
    EXPECT_TRUE(near->ActiveSelf());
    EXPECT_TRUE(runner().hitColliderTemp.empty());
}

TEST_F(ContactTest, ABlastedObstacleDestroyedBeforeItsReturnIsSkipped) {
    runner()._haveHoverboard = true;
    GameObject* near = Place("Train", {2.6f, 3.2f, 5.0f}, 8.0f, -3.0f);
    runner().BlastNeighbourItems();
    driver.engine().Destroy(near);
    RunFor(8.0);  // the restore finds it gone and goes on
    EXPECT_TRUE(runner().hitColliderTemp.empty());
}

class NoGuardContactTest : public RunFixture {
protected:
    std::string_view State() { return runner().anim->CurrentStateName(); }
};

TEST_F(NoGuardContactTest, WithoutAGuardOnlyAStumbleInTheFirstSixAndAHalfSecondsIsFatal) {
    LoadGame();
    runner().HaveGuard = false;
    StartRun();
    ASSERT_LT(runner().curDistance, 1.25f);
    runner().Stumble("stumble_low", 0);
    EXPECT_TRUE(runner().Dead);
    EXPECT_EQ(State(), "stumbleFall");

    LoadGame();
    runner().HaveGuard = false;
    StartRun();
    RunFor(5.0);  // 2.2 s of the intro's last wait plus these: past 6.5 s of running
    ASSERT_GE(runner().curDistance, 1.25f);
    runner().Stumble("stumble_low", 0);
    runner().Stumble("stumble_low", 0);
    EXPECT_FALSE(runner().Dead);
}

}  // namespace
}  // namespace lr::test

namespace lr::test {
namespace {

// A whole run on the generated track, steered by the keys into the first standing train ahead: the death, then
// the revive offer 1.9 s later. The steering keeps to the lane whose next obstacle is furthest, and takes the
// train's lane once the runner has passed everything else in that lane before it.
class RealTrackDeathTest : public RunFixture {
protected:
    struct Obstacle {
        const Collider* collider;
        float lane;
        Bounds box;
    };

    // The solid obstacles of the laid patches' shown groups, where they are now (the world shift moves them).
    std::vector<Obstacle> ShownObstacles() const {
        std::vector<Obstacle> found;
        for (const Ref<GameObject>& patch : EnvironmentGenerator::ins->activeEnvironments) {
            std::vector<BoxCollider*> colliders;
            patch->GetComponentsInChildren(colliders);
            for (const BoxCollider* collider : colliders) {
                const GameObject& object = collider->gameObject();
                if (collider->IsTrigger() || object.CompareTag("Floor") || object.CompareTag("Nothing")) continue;
                const Bounds box = collider->WorldBounds();
                found.push_back({collider, 3.0f * std::round((box.min.x + box.max.x) / 6.0f), box});
            }
        }
        return found;
    }

    static bool IsStandingTrain(const Collider& collider) {
        return collider.gameObject().CompareTag("Train") &&
               !collider.gameObject().GetComponent<BusCarMovementDynamic>();  // buses share the tag, and drive
    }
};

TEST_F(RealTrackDeathTest, SteeredIntoATrainTheRunnerDiesAndTheReviveOfferFollows) {
    // The death and the phases as the event log reports them.
    struct Log {
        std::vector<nlohmann::json> lines;
        ~Log() { EventLog::Close(); }
    } log;
    EventLog::OpenSink(
        [](std::string_view line, void* to) {
            const nlohmann::json event = nlohmann::json::parse(line);
            if (event["type"] == "death" || event["type"] == "phase") static_cast<Log*>(to)->lines.push_back(event);
        },
        &log);
    LoadGame();
    StartRun();
    runner().curDistance = 5.0f;  // far enough that a stumble on the way is survived
    const float startZ = runner().transform().Position().z;
    const Obstacle* first = nullptr;
    const std::vector<Obstacle> atStart = ShownObstacles();
    for (const Obstacle& o : atStart) {
        if (IsStandingTrain(*o.collider) && o.box.min.z > startZ + 15.0f &&
            (!first || o.box.min.z < first->box.min.z)) {
            first = &o;
        }
    }
    ASSERT_NE(first, nullptr) << "no standing train on the opening track";
    const Collider* train = first->collider;
    const float trainLane = first->lane;

    double lastPress = -1.0;
    const double limit = Time::Now() + 120.0;
    while (!runner().Dead && Time::Now() < limit) {
        const float z = runner().transform().Position().z;
        const Bounds trainBox = train->WorldBounds();
        // The train's lane is open once everything before the train in it lies behind the runner.
        bool laneOpen = true;
        float nextIn[3] = {1e9f, 1e9f, 1e9f};
        for (const Obstacle& o : ShownObstacles()) {
            const size_t lane = static_cast<size_t>(o.lane / 3.0f + 1.0f);
            if (lane > 2 || o.box.max.z < z - 0.5f) continue;
            nextIn[lane] = std::min(nextIn[lane], o.box.min.z);
            if (o.collider != train && o.lane == trainLane && o.box.min.z < trainBox.min.z) laneOpen = false;
        }
        const float heading = static_cast<float>(runner().m_Side);
        float target = trainLane;
        if (!laneOpen) {
            // Until then keep to the lane with the most open track before its next obstacle.
            auto next = [&](float lane) { return nextIn[static_cast<size_t>(lane / 3.0f + 1.0f)]; };
            target = heading;
            for (float lane : {-3.0f, 0.0f, 3.0f}) {
                if (next(lane) > next(target) + 1.0f) target = lane;
            }
        }
        if (target != heading && Time::Now() - lastPress > 0.3) {
            Press(target < heading ? Key::A : Key::D);  // a key press, as the window feeds it; one frame
            lastPress = Time::Now();
        } else {
            Step();
        }
    }
    const bool died = runner().Dead;
    ASSERT_TRUE(died);
    EXPECT_EQ(runner().LastCollision(), train);
    EXPECT_NEAR(runner().transform().Position().x, trainLane, 0.5f);
    EXPECT_EQ(runner().anim->CurrentStateName().substr(0, 6), "death_");
    const std::string deathAnim(runner().anim->CurrentStateName());
    const double diedAt = Time::Now();
    ASSERT_TRUE(RunUntil([&] { return controller().isGameEnd; }, 3.0));
    EXPECT_NEAR(Time::Now() - diedAt, 1.9, 0.05);

    // In the log: one death with the animation the runner plays, the Dying phase with it, and the revive offer
    // 1.9 s of game time later.
    std::vector<nlohmann::json> deaths, after;
    for (const nlohmann::json& e : log.lines) {
        if (e["type"] == "death") deaths.push_back(e);
        else if (!deaths.empty()) after.push_back(e);
    }
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0]["anim"], deathAnim);
    EXPECT_NEAR(deaths[0]["t"].get<double>(), diedAt, 0.02);
    ASSERT_EQ(after.size(), 2u) << nlohmann::json(after).dump();
    EXPECT_EQ(after[0]["name"], "Dying");
    EXPECT_EQ(after[0]["t"], deaths[0]["t"]);
    EXPECT_EQ(after[1]["name"], "ReviveOffer");
    EXPECT_NEAR(after[1]["t"].get<double>() - deaths[0]["t"].get<double>(), 1.9, 0.05);
}

}  // namespace
}  // namespace lr::test
