// The chasing guard: delayed repeats of the runner's moves, the catch, following and its look.
#include "chase/FollowGuard.h"
#include "support/RunFixture.h"

namespace lr::test {
namespace {

class FollowGuardTest : public RunFixture {
protected:
    void SetUp() override {
        LoadGame();
        StartRun();
    }
    FollowGuard& guard() { return *runner().guard; }
    std::string_view GuardState() { return guard().guardAnimator->CurrentStateName(); }
    // Seconds from now until the guard plays `state`.
    double UntilPlays(std::string_view state, double limit = 2.0) {
        const double start = Time::Now();
        if (!RunUntil([&] { return GuardState() == state; }, limit)) return -1.0;
        return Time::Now() - start;
    }
};

TEST_F(FollowGuardTest, RepeatsAJumpAfterADelayThatGrowsWithTheDistance) {
    struct Case {
        float distance;
        double delay;
    };
    for (const Case& c : {Case{0.6f, 0.12}, Case{2.5f, 0.5}}) {
        guard().ResetGuard();
        guard().curDis = c.distance;
        guard().Jump();
        EXPECT_NEAR(UntilPlays("Guard_jump"), c.delay, 1.0 / 60.0 + 1e-6) << c.distance;
        RunFor(1.0);
    }
}

TEST_F(FollowGuardTest, ACatchSuppressesAPendingMoveAndASecondCatchPlaysNothing) {
    guard().curDis = 2.5f;
    guard().LeftDodge();
    guard().CaughtPlayer();
    EXPECT_EQ(GuardState(), "catch_1");
    EXPECT_TRUE(guard().Dead);
    RunFor(1.0);
    EXPECT_EQ(GuardState(), "catch_1");
    RunFor(0.4);
    const float into = guard().guardAnimator->StateTime();
    guard().CaughtPlayer();
    EXPECT_FLOAT_EQ(guard().guardAnimator->StateTime(), into);  // not restarted
}

TEST_F(FollowGuardTest, ARunnerCaughtAfterDyingCloseBehind) {
    runner().curDistance = 1.0f;
    runner().DeathPlayer("death_bounce");
    Step();
    EXPECT_EQ(GuardState(), "catch_1");
    EXPECT_EQ(runner().anim->CurrentStateName(), "caught1");
}

TEST_F(FollowGuardTest, FollowsOnlyFromTwoSecondsAfterTheFirstStart) {
    LoadGame();
    controller().StartGame();
    guard().curDis = 3.0f;
    const glm::vec3 held = guard().gameObject().transform.Position();
    guard().Follow(held + glm::vec3(0.0f, 0.0f, 20.0f), 7.0f);
    EXPECT_EQ(guard().gameObject().transform.Position(), held);
    RunFor(1.9);
    EXPECT_FALSE(guard().shouldFollow);
    RunFor(0.2);
    EXPECT_TRUE(guard().shouldFollow);
}

TEST_F(FollowGuardTest, TrailsByTheDistanceAndIsDrawnCloseUpToPointSevenFive) {
    struct Case {
        float distance;
        bool droppedBack;
    };
    const ChangeGuardMaterial& look = *guard().materialManager;
    ASSERT_NE(look.transparentVariant, 0);
    for (const Case& c :
         {Case{0.6f, false}, Case{0.75f, false}, Case{0.76f, true}, Case{5.0f, true}, Case{0.7f, false}}) {
        runner().headStars->SetActive(true);
        guard().curDis = c.distance;
        guard().Follow(runner().transform().Position(), 7.0f);
        EXPECT_EQ(guard().isMaterialChanged, c.droppedBack) << c.distance;
        // The body and both shoes change together: the material, and the variant bits that draw the dropped-back
        // guard as an outline; the shoes keep their side. Dropping back hides the head stars.
        const RenderMaterial& material = c.droppedBack ? look.transparentMaterial : look.normalMaterial;
        const uint8_t bits = c.droppedBack ? look.transparentVariant : 0;
        for (const Renderable* part : {look.FollowerRenderer.Get(), look.shoes1.Get(), look.shoes2.Get()}) {
            ASSERT_NE(part, nullptr);
            EXPECT_EQ(part->color, material.color) << c.distance;
            EXPECT_FLOAT_EQ(part->opacity, material.opacity) << c.distance;
            EXPECT_EQ(part->variant & look.transparentVariant, bits) << c.distance;
        }
        EXPECT_EQ(look.shoes2->variant & 1, 1) << "the right boot stays the right one";
        if (c.distance == 0.76f) {  // dropping back: the dropped-back look goes on
            EXPECT_FALSE(runner().headStars->ActiveSelf());
        }
    }
    // Both looks are drawn solid: the dropped-back one is an outline, not a blended figure.
    EXPECT_FLOAT_EQ(look.normalMaterial.opacity, 1.0f);
    EXPECT_FLOAT_EQ(look.transparentMaterial.opacity, 1.0f);
    // Close behind, the guard snaps to its place behind the runner.
    guard().curDis = 0.6f;
    const glm::vec3 at = runner().transform().Position();
    for (int i = 0; i < 40; ++i) guard().Follow(at, 7.0f);
    EXPECT_NEAR(guard().gameObject().transform.Position().z, at.z - 0.6f, 0.05f);
}

}  // namespace
}  // namespace lr::test
