// The runner on the real game scene: lanes, jumps, rolls, landing, edge stumbles and the height limits.
#include <cmath>

#include "game/Layers.h"
#include "platform/physics/Physics.h"
#include "support/RunFixture.h"

namespace lr::test {
namespace {

class CharacterTest : public RunFixture {
protected:
    void SetUp() override {
        LoadGame();
        StartRun();
        // A guard far behind, so an edge stumble is survived unless a test wants otherwise.
        runner().curDistance = 5.0f;
    }
    float RunnerY() { return runner().transform().Position().y; }
    bool Grounded() {
        return RunUntil([&] { return runner().IsGrounded(); }, 3.0);
    }
};

TEST_F(CharacterTest, TheRunnerIsHeldUntilItsFirstStartThenRunsForward) {
    // A fresh scene: the menu runner stays put.
    LoadGame();
    const float z = runner().transform().Position().z;
    RunFor(1.0);
    EXPECT_NEAR(runner().transform().Position().z, z, 1e-3);
    StartRun();
    const float startZ = runner().transform().Position().z;
    RunFor(1.0);
    EXPECT_NEAR(runner().transform().Position().z - startZ, GameController::GameSpeed, 0.3f);
}

TEST_F(CharacterTest, ALaneChangeApproachesTheLaneExponentially) {
    ASSERT_TRUE(Grounded());
    input().KeyDown(Key::D);
    Step();
    input().KeyUp(Key::D);
    EXPECT_EQ(runner().m_Side, Character::SIDE::Right);
    EXPECT_EQ(runner().anim->CurrentStateName(), "dodgeRight");
    const float x0 = runner().SmoothedX();
    const uint64_t steps0 = driver.engine().PhysicsStepCount();
    RunFor(0.2);
    const int steps = static_cast<int>(driver.engine().PhysicsStepCount() - steps0);
    const float keep = 1.0f - std::clamp(0.02f * runner().SpeedDodge, 0.0f, 1.0f);
    EXPECT_NEAR(runner().SmoothedX(), 3.0f - (3.0f - x0) * std::pow(keep, static_cast<float>(steps)), 1e-3);
    RunFor(1.5);
    EXPECT_NEAR(runner().transform().Position().x, 3.0f, 0.01f);
}

TEST_F(CharacterTest, TheEdgeStumbleHappensOnceUntilTheLaneChanges) {
    ASSERT_TRUE(Grounded());
    Press(Key::A);  // to the left lane
    RunFor(0.5);
    Press(Key::A);  // off the edge: a stumble, survived with the guard far behind
    EXPECT_EQ(runner().LastSideValue(), Character::SIDE::Left);
    EXPECT_EQ(runner().anim->CurrentStateName(), "stumbleOffLeft");
    EXPECT_FLOAT_EQ(runner().curDistance, 0.6f);  // the guard closed in
    EXPECT_FALSE(runner().Dead);

    runner().curDistance = 5.0f;
    RunFor(1.0);
    Press(Key::A);  // the same edge again: nothing (the guard only falls back further)
    EXPECT_GT(runner().curDistance, 5.0f);
    Press(Key::D);  // to the middle: LastSide becomes the left lane...
    RunFor(0.5);
    Press(Key::A);  // ...back to the left lane
    RunFor(0.5);
    Press(Key::A);  // ...and the edge still does nothing
    EXPECT_GT(runner().curDistance, 5.0f);
}

TEST_F(CharacterTest, AnEdgeStumbleWithTheGuardCloseIsFatal) {
    ASSERT_TRUE(Grounded());
    runner().curDistance = 1.0f;
    Press(Key::D);
    RunFor(0.5);
    Press(Key::D);
    EXPECT_TRUE(runner().Dead);
    EXPECT_FALSE(runner().CanInput);
    // The fall is cut short: the guard, close behind, catches the runner in the next frames.
    EXPECT_EQ(runner().anim->CurrentStateName(), "caught1");
}

TEST_F(CharacterTest, AJumpFromTheGroundLiftsByOnePointEightThenLands) {
    ASSERT_TRUE(Grounded());
    const float y0 = RunnerY();
    Press(Key::W);
    EXPECT_EQ(runner().m_state, Character::State::Jump);
    EXPECT_NEAR(RunnerY() - y0, 1.8f, 0.02f);
    EXPECT_TRUE(runner().InJump);
    EXPECT_EQ(runner().anim->CurrentStateName(), "Jump");
    ASSERT_TRUE(RunUntil([&] { return !runner().InJump; }, 3.0));
    EXPECT_EQ(runner().m_state, Character::State::Run);
    EXPECT_TRUE(runner().IsGrounded());
    EXPECT_NEAR(RunnerY(), 0.0f, 0.1f);
}

TEST_F(CharacterTest, AJumpFromARoofLiftsByPointEightFive) {
    // A train roof along the middle lane, three units up.
    GameObject* roof = driver.engine().CreateObject("roof");
    roof->layer = kGroundLayer;
    const float z = runner().transform().Position().z;
    roof->transform.SetLocalPosition({0.0f, 1.5f, z + 100.0f});
    roof->AddComponent<BoxCollider>()->SetSize({2.5f, 3.0f, 220.0f});
    runner().transform().SetPosition({0.0f, 3.05f, z});
    Step(2);
    ASSERT_TRUE(Grounded());
    ASSERT_TRUE(RunUntil([&] { return runner().m_state == Character::State::Run; }, 1.0));
    const float y0 = RunnerY();
    Press(Key::W);
    EXPECT_NEAR(RunnerY() - y0, 0.85f, 0.02f);
}

TEST_F(CharacterTest, ARollHalvesBothCollidersAndEndsAfterPointFourFiveSeconds) {
    ASSERT_TRUE(Grounded());
    const float bodyHeight = runner()._col->Height();
    const float hitHeight = runner().bcol->Height();
    Press(Key::S);
    const double rolled = Time::Now();
    EXPECT_TRUE(runner().InRoll);
    EXPECT_EQ(runner().m_state, Character::State::Roll);
    EXPECT_FLOAT_EQ(runner()._col->Height(), bodyHeight * 0.5f);
    EXPECT_FLOAT_EQ(runner().bcol->Height(), hitHeight * 0.5f);
    EXPECT_FLOAT_EQ(runner()._col->Center().y, 0.5f);
    // The roll's routine restores the colliders the frame after its countdown runs out.
    ASSERT_TRUE(RunUntil([&] { return runner()._col->Height() == bodyHeight; }, 2.0));
    EXPECT_NEAR(Time::Now() - rolled, 0.45 + 1.0 / 60.0, 1.0 / 60.0 + 1e-6);
    EXPECT_FALSE(runner().InRoll);
    EXPECT_EQ(runner().m_state, Character::State::Run);
    EXPECT_FLOAT_EQ(runner()._col->Height(), bodyHeight);
    EXPECT_FLOAT_EQ(runner().bcol->Height(), hitHeight);
}

TEST_F(CharacterTest, AnUpSwipeLateInAJumpIsBufferedAndReplayedAfterLanding) {
    ASSERT_TRUE(Grounded());
    Press(Key::W);
    Swipe({0, 120});  // early in the jump: dropped
    EXPECT_TRUE(swipe().inputBuffer.empty());
    RunFor(0.45);
    ASSERT_TRUE(runner().InJump);
    Swipe({0, 120});
    ASSERT_EQ(swipe().inputBuffer, std::vector<int32_t>{0});
    // The buffered jump fires once the runner has landed and the swipe hold has passed.
    ASSERT_TRUE(RunUntil([&] { return swipe().inputBuffer.empty(); }, 3.0));
    EXPECT_TRUE(runner().InJump);
    EXPECT_EQ(runner().m_state, Character::State::Jump);
}

TEST_F(CharacterTest, AnAirLaneChangeMovesSilently) {
    ASSERT_TRUE(Grounded());
    Press(Key::W);
    RunFor(0.2);
    Press(Key::A);
    EXPECT_EQ(runner().m_Side, Character::SIDE::Left);
    EXPECT_EQ(runner().anim->CurrentStateName(), "Jump");
    EXPECT_FALSE(runner().headStars->ActiveSelf());
    RunFor(2.0);
    EXPECT_NEAR(runner().transform().Position().x, -3.0f, 0.05f);
}

TEST_F(CharacterTest, AFallBelowTheTrackIsPutBackAndTheHeightIsClamped) {
    // With the runner's own physics step held, only the frame step's fall reset acts.
    runner().isStopController = true;
    const glm::vec3 at = runner().transform().Position();
    runner().transform().SetPosition({at.x, -3.0f, at.z});
    Step();
    EXPECT_FLOAT_EQ(RunnerY(), 0.0f);
    EXPECT_NEAR(runner().transform().Position().x, at.x, 1e-3);
    EXPECT_NEAR(runner().transform().Position().z, at.z, 1e-3);
    runner().isStopController = false;

    runner().transform().SetPosition({at.x, 9.0f, runner().transform().Position().z});
    const uint64_t steps = driver.engine().PhysicsStepCount();
    while (driver.engine().PhysicsStepCount() == steps) Step();
    EXPECT_LE(runner().Target().y, 6.0f);
}

}  // namespace
}  // namespace lr::test
