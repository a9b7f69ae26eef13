// The follow camera: height bands, lane targets, holding still while the runner is dead, and the shake.
#include "platform/render/Camera.h"
#include "support/RunFixture.h"

namespace lr::test {
namespace {

TEST(CameraBands, RunnerHeightsMapToRigHeights) {
    struct Case {
        float h;
        float band;  // < 0: no band
    };
    for (const Case& c :
         {Case{-1.5f, -1}, Case{-1.0f, 4}, Case{0.0f, 4}, Case{2.09f, 4}, Case{2.1f, 6}, Case{3.0f, 6}, Case{3.8f, 7},
          Case{5.3f, 8}, Case{6.3f, 9}, Case{8.3f, 11}, Case{10.29f, 11}, Case{10.3f, -1}}) {
        EXPECT_FLOAT_EQ(CameraFollow::HeightBand(c.h), c.band) << c.h;
    }
}

class CameraFollowTest : public RunFixture {
protected:
    void SetUp() override {
        LoadGame();
        StartRun();
        runner().curDistance = 5.0f;
        RunFor(0.5);
        ASSERT_EQ(camera()._status, CameraFollow::CameraStatus::Normal);
    }
    glm::vec3 Rig() { return camera().transform().Position(); }
};

TEST_F(CameraFollowTest, FollowsAtItsDistanceAndSettlesOnTheGroundBand) {
    RunFor(3.0);
    EXPECT_FLOAT_EQ(camera().y, 4.0f);
    EXPECT_NEAR(camera().z, camera().NormalZ, 1e-4);
    EXPECT_NEAR(Rig().y, 4.0f, 0.05f);
    // Following smooths toward a moving target, so it trails a little more than its distance.
    EXPECT_NEAR(runner().transform().Position().z - Rig().z, camera().NormalZ, 1.5f);
}

TEST_F(CameraFollowTest, ClimbsTowardAHigherBandInSmallStepsPerFrame) {
    camera().y = 4.0f;
    runner().isStopController = true;  // hold the runner at a roof's height
    const glm::vec3 at = runner().transform().Position();
    runner().transform().SetPosition({at.x, 3.0f, at.z});
    if (RigidBody* body = runner().gameObject().GetComponent<RigidBody>()) {
        body->SetUseGravity(false);
        body->SetVelocity(glm::vec3(0.0f));
    }
    Step();
    EXPECT_NEAR(camera().y, 4.03f, 1e-4);
    Step(10);
    EXPECT_NEAR(camera().y, 4.33f, 1e-3);
}

TEST_F(CameraFollowTest, InTheRightLaneTheRigAimsAtPointSevenAndTheChildAtTwoPointEight) {
    Press(Key::D);
    RunFor(6.0);
    EXPECT_NEAR(camera().x, 2.8f, 1e-3);
    EXPECT_NEAR(Rig().x, 0.7f, 0.01f);
    EXPECT_NEAR(camera().childCameraObject->transform().Position().x, 2.8f, 0.01f);
}

TEST_F(CameraFollowTest, HoldsStillWhileTheRunnerIsDeadAndFollowsAgainAfterARevive) {
    runner().DeathPlayer("death_bounce");
    Step();
    EXPECT_EQ(camera()._status, CameraFollow::CameraStatus::Dead);
    const glm::vec3 held = Rig();
    RunFor(1.0);
    EXPECT_EQ(Rig(), held);
    runner().ResetValues();  // what a revive does to the camera's flag
    Step();
    EXPECT_EQ(camera()._status, CameraFollow::CameraStatus::Normal);
    EXPECT_EQ(Rig(), held);  // the mode returns this frame, following the next
}

TEST_F(CameraFollowTest, ShakesOnDemandAndComesBackToRest) {
    Camera* view = camera().childCameraObject.Get();
    camera().ShakeCam();
    EXPECT_EQ(controller().cameraShake->ShakeCount(), 1);
    EXPECT_GT(glm::length(view->shakeOffset), 0.0f);
    RunFor(0.1);
    EXPECT_EQ(view->shakeOffset, glm::vec3(0.0f));
    EXPECT_FALSE(controller().cameraShake->IsShaking());
}

TEST_F(CameraFollowTest, AMissingPlayerLeavesTheCameraWhereItIs) {
    camera().Player = nullptr;
    const glm::vec3 before = Rig();
    RunFor(0.5);
    EXPECT_EQ(Rig(), before);
}

}  // namespace
}  // namespace lr::test
