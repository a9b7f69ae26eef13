// Moving vehicles: driving along their own axes, start triggers, front volumes, runner hits and time-limited
// driving; the vehicle's collider switch; gates and one-shot prop animations.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/GameController.h"
#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"
#include "support/GameFixture.h"
#include "support/RunFixture.h"
#include "world/BusCarMovementDynamic.h"
#include "world/DisableBusCarMovement.h"
#include "world/DisableVehicleColliderOnHit.h"
#include "world/EnableDisableAnimator.h"
#include "world/OpenGates.h"
#include "world/StopVehiclesOnCollision.h"

namespace lr::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Vehicles are boxes of this size, centred one unit above the ground.
constexpr glm::vec3 kVehicleSize{2.0f, 2.0f, 6.0f};

HeadlessConfig WithServices() {
    HeadlessConfig config;
    config.services = true;
    return config;
}

// Keeps its body moving at `velocity` every physics step, as the runner's own movement does, so a body that runs
// into something keeps pressing against it instead of bouncing off.
class Pusher : public Component {
public:
    glm::vec3 velocity{0.0f};
    void OnPhysicsStep() override {
        if (RigidBody* body = gameObject().GetComponent<RigidBody>()) body->SetVelocity(velocity);
    }
};

struct Vehicle {
    GameObject* root = nullptr;
    BusCarMovementDynamic* movement = nullptr;
    BoxCollider* body = nullptr;
    GameObject* front = nullptr;  // null when made without a front volume

    glm::vec3 Position() const { return root->transform.Position(); }
};

// A track with a run controller, the world's physics and stand-ins for the runner and obstacles.
class VehicleTest : public GameFixture {
protected:
    VehicleTest() : GameFixture(WithServices()) {
        GameController::isPlayAgain = false;
        controller = engine().CreateObject("GameController")->AddComponent<GameController>();
        Step();
    }

    // A vehicle as a track patch holds one: a kinematic body with its box, the movement component (on when
    // `driving`) and, unless told otherwise, a front volume at the end it drives toward along its own z.
    Vehicle MakeVehicle(const glm::vec3& at, const glm::ivec3& velocity, bool driving, float yawDegrees = 0.0f,
                        bool withFront = true) {
        Vehicle v;
        engine().BeginBatch();
        v.root = engine().CreateObject("Bus");
        v.root->tag = "Obstacles";
        v.root->transform.SetPosition(at);
        v.root->transform.SetLocalEulerDegrees({0.0f, yawDegrees, 0.0f});
        auto* rigid = v.root->AddComponent<RigidBody>();
        rigid->SetKinematic(true);
        rigid->SetUseGravity(false);
        v.body = v.root->AddComponent<BoxCollider>();
        v.body->SetSize(kVehicleSize);
        v.movement = v.root->AddComponent<BusCarMovementDynamic>();
        v.movement->vehicleMovemntScript = v.movement;
        v.movement->x = velocity.x;
        v.movement->y = velocity.y;
        v.movement->z = velocity.z;
        v.movement->SetEnabled(driving);
        if (withFront) {
            v.front = engine().CreateObject("Front", v.root);
            const float ahead = velocity.z < 0 ? -1.0f : 1.0f;
            v.front->transform.SetLocalPosition({0.0f, 0.0f, ahead * (kVehicleSize.z * 0.5f + 0.5f)});
            auto* volume = v.front->AddComponent<BoxCollider>();
            volume->SetSize({1.8f, 1.8f, 1.0f});
            volume->SetTrigger(true);
            v.front->AddComponent<StopVehiclesOnCollision>()->vehicleMovemntScript = v.movement;
        }
        engine().EndBatch();
        return v;
    }

    // A static box of the track, such as a train or a ramp.
    GameObject* MakeBlock(const std::string& tag, const glm::vec3& at, const glm::vec3& size, bool trigger = false) {
        GameObject* block = engine().CreateObject(tag);
        block->tag = tag;
        block->transform.SetPosition(at);
        auto* box = block->AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetTrigger(trigger);
        return block;
    }

    // A stand-in for the runner (or, with another tag, anything else that moves): a dynamic capsule without
    // gravity, moving at `velocity`.
    GameObject* MakeMover(const glm::vec3& at, const glm::vec3& velocity = glm::vec3(0.0f),
                          const std::string& tag = "Player") {
        GameObject* mover = engine().CreateObject(tag);
        mover->tag = tag;
        mover->transform.SetPosition(at);
        auto* rigid = mover->AddComponent<RigidBody>();
        rigid->SetUseGravity(false);
        rigid->SetVelocity(velocity);
        auto* capsule = mover->AddComponent<CapsuleCollider>();
        capsule->SetRadius(0.4f);
        capsule->SetHeight(2.0f);
        return mover;
    }

    // Runs frames until one more physics step, with its events, has run.
    void StepPhysics() {
        const uint64_t steps = engine().PhysicsStepCount();
        while (engine().PhysicsStepCount() == steps) Step();
    }

    GameController* controller = nullptr;
};

// --- Driving ---------------------------------------------------------------------------------------------------

struct AxesCase {
    const char* name;
    glm::ivec3 velocity;  // along the vehicle's own axes
    float yawDegrees;
    glm::vec3 world;  // the resulting world velocity
};

TEST_F(VehicleTest, DrivesAtItsVelocityAlongItsOwnAxes) {
    for (const AxesCase& c : {AxesCase{"toward the runner", {0, 0, -10}, 0.0f, {0.0f, 0.0f, -10.0f}},
                              AxesCase{"turned round", {0, 0, 10}, 180.0f, {0.0f, 0.0f, -10.0f}},
                              AxesCase{"turned right", {0, 0, 6}, 90.0f, {6.0f, 0.0f, 0.0f}},
                              AxesCase{"sideways, turned right", {4, 0, 0}, 90.0f, {0.0f, 0.0f, -4.0f}},
                              AxesCase{"upward", {0, 2, 0}, 0.0f, {0.0f, 2.0f, 0.0f}}}) {
        Vehicle v = MakeVehicle({0.0f, 1.0f, 0.0f}, c.velocity, true, c.yawDegrees, false);
        Step();  // the first frame already drives
        const glm::vec3 start = v.Position();
        Step(60);
        const glm::vec3 moved = v.Position() - start;
        EXPECT_NEAR(moved.x, c.world.x, 1e-3f) << c.name;
        EXPECT_NEAR(moved.y, c.world.y, 1e-3f) << c.name;
        EXPECT_NEAR(moved.z, c.world.z, 1e-3f) << c.name;
        engine().Destroy(v.root);
    }
}

TEST_F(VehicleTest, TheRunnerCrossingTheStartTriggerSetsItDrivingAndNothingMovesItWhilePaused) {
    Vehicle v = MakeVehicle({3.0f, 1.0f, 40.0f}, {0, 0, -10}, false);
    GameObject* start = MakeBlock("StartTrigger", {0.0f, 1.0f, 5.0f}, {10.0f, 3.0f, 1.0f}, true);
    start->AddComponent<DisableBusCarMovement>()->vehicleMovemntScript = v.movement;
    MakeMover({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 7.0f});

    RunFor(0.4);  // the runner is still 2 units short of the trigger
    EXPECT_FALSE(v.movement->Enabled());
    EXPECT_EQ(v.Position(), glm::vec3(3.0f, 1.0f, 40.0f));

    ASSERT_TRUE(driver.RunUntil([&] { return v.movement->Enabled(); }, 1.0));
    Step();
    glm::vec3 at = v.Position();
    Step(60);
    EXPECT_NEAR(v.Position().z - at.z, -10.0f, 1e-3f);

    controller->isPaused = true;
    at = v.Position();
    Step(60);
    EXPECT_EQ(v.Position(), at);
    EXPECT_TRUE(v.movement->Enabled());

    controller->isPaused = false;
    Step(30);
    EXPECT_NEAR(v.Position().z - at.z, -5.0f, 1e-3f);
}

TEST_F(VehicleTest, StandsStillWhileTheRunIsDeadOrOver) {
    for (bool GameController::*flag : {&GameController::isDied, &GameController::isGameEnd}) {
        Vehicle v = MakeVehicle({0.0f, 1.0f, 0.0f}, {0, 0, -10}, true, 0.0f, false);
        controller->*flag = true;
        Step(30);
        EXPECT_EQ(v.Position(), glm::vec3(0.0f, 1.0f, 0.0f));
        controller->*flag = false;
        engine().Destroy(v.root);
    }
}

TEST_F(VehicleTest, ATimeLimitedVehicleDrivesForItsTimeThenStandsAndIsSwitchedOffLater) {
    Vehicle v = MakeVehicle({0.0f, 1.0f, 60.0f}, {0, 0, -10}, true, 0.0f, false);
    v.movement->isTimeBasedStop = true;
    v.movement->timeToDisable = 3.0f;

    const double started = Time::Now();
    ASSERT_TRUE(driver.RunUntil([&] { return v.movement->onceForDisabling; }, 4.0));
    EXPECT_NEAR(Time::Now() - started, 3.0, 2.5 * kFrame);
    EXPECT_NEAR(v.Position().z, 30.0f, 0.2f);
    EXPECT_TRUE(v.movement->IsInvoking("DisbaleScript"));

    // It stands, still switched on, until 2.7 s after it ran out of time.
    const glm::vec3 stood = v.Position();
    RunFor(2.65);
    EXPECT_EQ(v.Position(), stood);
    EXPECT_TRUE(v.movement->Enabled());
    RunFor(0.1);
    EXPECT_FALSE(v.movement->Enabled());

    // Its time is spent for good: switched on again, it stands and nothing schedules another switch-off.
    v.movement->SetEnabled(true);
    RunFor(1.0);
    EXPECT_EQ(v.Position(), stood);
    EXPECT_FALSE(v.movement->IsInvoking("DisbaleScript"));
}

// --- Front volume ------------------------------------------------------------------------------------------------

struct FrontCase {
    const char* tag;
    bool stops;
};

TEST_F(VehicleTest, StopsWhereItsFrontReachesAnObstacleATrainOrARampAndDrivesThroughAnythingElse) {
    for (const FrontCase& c : {FrontCase{"Obstacles", true}, FrontCase{"Train", true}, FrontCase{"MovingTrain", true},
                               FrontCase{"Ramp", true}, FrontCase{"Bush", false}, FrontCase{"Floor", false}}) {
        // The block's near face is at z = 0.5; the vehicle's front volume reaches 4 units ahead of its centre.
        GameObject* block = MakeBlock(c.tag, {0.0f, 1.0f, 0.0f}, {3.0f, 3.0f, 1.0f});
        Vehicle v = MakeVehicle({0.0f, 1.0f, 12.0f}, {0, 0, -10}, true);
        RunFor(2.0);
        if (c.stops) {
            EXPECT_FALSE(v.movement->Enabled()) << c.tag;
            EXPECT_LE(v.Position().z, 4.5f + 0.02f) << c.tag;
            EXPECT_GE(v.Position().z, 4.5f - 2.5f * 10.0f * kFrame) << c.tag;
            const glm::vec3 stopped = v.Position();
            RunFor(0.5);
            EXPECT_EQ(v.Position(), stopped) << c.tag;
        } else {
            EXPECT_TRUE(v.movement->Enabled()) << c.tag;
            EXPECT_LT(v.Position().z, -5.0f) << c.tag;
        }
        engine().Destroy(v.root);
        engine().Destroy(block);
        Step();
    }
}

TEST_F(VehicleTest, AVehicleStartedAgainstARampIsSwitchedOffAgainAtTheNextPhysicsStep) {
    Vehicle v = MakeVehicle({0.0f, 1.0f, 5.0f}, {0, 0, -10}, false);
    MakeBlock("Ramp", {0.0f, 1.0f, 1.0f}, {3.0f, 3.0f, 1.0f});  // already inside the front volume
    RunFor(0.2);
    v.movement->SetEnabled(true);  // what the start trigger does
    StepPhysics();
    EXPECT_FALSE(v.movement->Enabled());
    EXPECT_GE(v.Position().z, 5.0f - 10.0f * kFrame - 1e-4f);
}

// --- Runner hits -------------------------------------------------------------------------------------------------

struct HitCase {
    const char* name;
    const char* tag;  // of what the vehicle runs into
    bool shouldStopOnHit;
    bool stops;
};

TEST_F(VehicleTest, ASolidHitByTheRunnerStopsAVehicleUnlessItShouldDriveOn) {
    for (const HitCase& c :
         {HitCase{"runner, stops on hit", "Player", false, true}, HitCase{"runner, drives on", "Player", true, false},
          HitCase{"something else", "Nothing", false, false}}) {
        Vehicle v = MakeVehicle({0.0f, 1.0f, 10.0f}, {0, 0, -10}, true);
        v.movement->shouldStopOnHit = c.shouldStopOnHit;
        GameObject* mover = MakeMover({0.0f, 1.0f, 0.0f}, glm::vec3(0.0f), c.tag);
        RunFor(1.5);
        if (c.stops) {
            EXPECT_FALSE(v.movement->Enabled()) << c.name;
            // Stopped at the runner: the runner's radius plus half the vehicle's length away, give or take a step.
            EXPECT_NEAR(v.Position().z, 0.4f + 3.0f, 0.5f) << c.name;
        } else {
            EXPECT_TRUE(v.movement->Enabled()) << c.name;
            EXPECT_LT(v.Position().z, -4.0f) << c.name;
            EXPECT_LT(mover->transform.Position().z, -0.1f) << c.name;  // it was hit, and pushed
        }
        engine().Destroy(v.root);
        engine().Destroy(mover);
        Step();
    }
}

// --- The collider switch -----------------------------------------------------------------------------------------

TEST_F(VehicleTest, TheVehiclesColliderIsOffWhileTheRunnerTouchesTheHitPartAndOnAgainAfterwards) {
    Vehicle v = MakeVehicle({0.0f, 1.0f, 10.0f}, {0, 0, -10}, false, 0.0f, false);
    engine().BeginBatch();
    GameObject* part = engine().CreateObject("HitPart", v.root);
    part->transform.SetLocalPosition({2.0f, 0.0f, 0.0f});  // beside the vehicle's box, x from 1.5 to 2.5
    part->AddComponent<BoxCollider>()->SetSize({1.0f, 2.0f, 2.0f});
    auto* hitPart = part->AddComponent<DisableVehicleColliderOnHit>();
    engine().EndBatch();
    EXPECT_EQ(hitPart->mainCollider.Get(), v.body);

    // Something else pressing against the part leaves the collider on.
    GameObject* other = MakeMover({3.5f, 1.0f, 10.0f}, glm::vec3(0.0f), "Nothing");
    other->AddComponent<Pusher>()->velocity = {-1.0f, 0.0f, 0.0f};
    RunFor(1.0);
    ASSERT_NEAR(other->transform.Position().x, 2.9f, 0.02f);  // it got there
    EXPECT_TRUE(v.body->Enabled());
    engine().Destroy(other);
    Step();

    // The runner runs into it and presses against it, then moves off again.
    GameObject* runner = MakeMover({3.5f, 1.0f, 10.0f});
    auto* push = runner->AddComponent<Pusher>();
    push->velocity = {-1.0f, 0.0f, 0.0f};
    RunFor(1.0);
    EXPECT_FALSE(v.body->Enabled());
    RunFor(0.5);
    EXPECT_FALSE(v.body->Enabled());
    push->velocity = {3.0f, 0.0f, 0.0f};
    RunFor(0.3);
    EXPECT_TRUE(v.body->Enabled());
}

// --- Gates and one-shot animations -------------------------------------------------------------------------------

std::shared_ptr<const AnimatorController> SwingController() {
    std::string error;
    auto controller = AnimatorController::FromJson(nlohmann::json::parse(R"({
      "name": "swing",
      "layers": [{"name": "Base", "default": "rest", "states": [
        {"name": "rest", "length": 1.0, "loop": true},
        {"name": "swing", "length": 2.0, "loop": false}
      ]}]
    })"),
                                                   "swing.json", error);
    EXPECT_TRUE(controller) << error;
    return controller;
}

class TriggerAnimationTest : public VehicleTest {
protected:
    // A trigger volume with `T` on it, and an animator on a separate object, enabled or not.
    template <class T>
    T* MakeVolume(Animator*& animator, bool animatorEnabled) {
        GameObject* animated = engine().CreateObject("Animated");
        made.push_back(animated);
        animator = animated->AddComponent<Animator>();
        animator->SetController(SwingController());
        animator->SetEnabled(animatorEnabled);
        GameObject* volume = MakeBlock("Nothing", {0.0f, 1.0f, 20.0f}, {6.0f, 3.0f, 1.0f}, true);
        made.push_back(volume);
        return volume->AddComponent<T>();
    }
    // The runner steps into the volume; returns when the enter has been dispatched.
    void RunnerEnters() {
        made.push_back(MakeMover({0.0f, 1.0f, 20.0f}));
        StepPhysics();
    }
    // Takes away everything made so far, so the next case starts from an empty track.
    void Clear() {
        for (GameObject* object : made) engine().Destroy(object);
        made.clear();
        Step();
    }

    std::vector<GameObject*> made;
};

TEST_F(TriggerAnimationTest, AGateThatOpensFullyPlaysToTheEndAndAnyOtherFreezesAfterOneSecond) {
    for (bool isOpen : {true, false}) {
        Animator* animator = nullptr;
        // A fully opening gate waits with its animator off; the other swings from an animator that is running.
        auto* gate = MakeVolume<OpenGates>(animator, !isOpen);
        gate->gateAnimator = animator;
        gate->isOpen = isOpen;
        gate->animationName = "swing";
        RunnerEnters();
        EXPECT_TRUE(animator->Enabled()) << isOpen;
        EXPECT_TRUE(animator->IsPlaying("swing")) << isOpen;
        EXPECT_EQ(gate->IsInvoking("CloseGate"), !isOpen);

        RunFor(1.5);
        if (isOpen) {
            EXPECT_TRUE(animator->Enabled());
            EXPECT_NEAR(animator->StateTime(), 1.5f, 3.0f * kFrame);
        } else {
            EXPECT_FALSE(animator->Enabled());
            EXPECT_NEAR(animator->StateTime(), 1.0f, 3.0f * kFrame);
            const float frozen = animator->StateTime();
            RunFor(1.0);
            EXPECT_EQ(animator->StateTime(), frozen);
        }
        Clear();
    }
}

TEST_F(TriggerAnimationTest, AOneShotAnimationStartsAndItsAnimatorIsResetAfterAFewTenthsOfASecond) {
    for (bool isAnimationStart : {true, false}) {
        Animator* animator = nullptr;
        auto* prop = MakeVolume<EnableDisableAnimator>(animator, false);
        prop->refferenceAnimator = animator;
        prop->isAnimationStart = isAnimationStart;
        prop->animationName = "swing";
        RunnerEnters();
        EXPECT_TRUE(animator->Enabled());
        EXPECT_TRUE(animator->IsPlaying("swing"));
        RunFor(0.25);
        EXPECT_TRUE(animator->Enabled()) << isAnimationStart;
        RunFor(0.1);
        EXPECT_EQ(animator->Enabled(), isAnimationStart);
        Clear();
    }
}

TEST_F(TriggerAnimationTest, APropWithoutAnAnimatorOnlySchedulesItsReset) {
    Animator* animator = nullptr;
    auto* prop = MakeVolume<EnableDisableAnimator>(animator, false);
    prop->animationName = "swing";
    RunnerEnters();
    EXPECT_FALSE(animator->Enabled());
    EXPECT_TRUE(prop->IsInvoking("ResetAnimator"));
    RunFor(0.5);
    EXPECT_FALSE(prop->IsInvoking("ResetAnimator"));
}

TEST_F(TriggerAnimationTest, OnlyTheRunnerSetsOffStartTriggersGatesAndProps) {
    Animator* gateAnimator = nullptr;
    auto* gate = MakeVolume<OpenGates>(gateAnimator, false);
    gate->gateAnimator = gateAnimator;
    gate->isOpen = true;
    gate->animationName = "swing";
    Animator* propAnimator = nullptr;
    auto* prop = MakeVolume<EnableDisableAnimator>(propAnimator, false);
    prop->refferenceAnimator = propAnimator;
    prop->animationName = "swing";
    Vehicle v = MakeVehicle({3.0f, 1.0f, 60.0f}, {0, 0, -10}, false);
    GameObject* start = MakeBlock("StartTrigger", {0.0f, 1.0f, 20.0f}, {6.0f, 3.0f, 1.0f}, true);
    start->AddComponent<DisableBusCarMovement>()->vehicleMovemntScript = v.movement;

    MakeMover({0.0f, 1.0f, 20.0f}, glm::vec3(0.0f), "Obstacles");
    StepPhysics();
    RunFor(0.5);
    EXPECT_FALSE(gateAnimator->Enabled());
    EXPECT_FALSE(propAnimator->Enabled());
    EXPECT_FALSE(prop->IsInvoking("ResetAnimator"));
    EXPECT_FALSE(v.movement->Enabled());
}

// --- In the game scene -------------------------------------------------------------------------------------------

class VehicleInTheGameTest : public RunFixture {};

// Off to the side of the track, so nothing of the track itself stands in its way.
TEST_F(VehicleInTheGameTest, TheRunnerStartsAVehicleThatStandsStillOnceTheRunnerIsDead) {
    LoadGame();
    StartRun();
    const glm::vec3 runnerAt = runner().transform().Position();
    Engine& engine = driver.engine();
    engine.BeginBatch();
    GameObject* bus = engine.CreateObject("Bus");
    bus->tag = "Obstacles";
    bus->transform.SetPosition({40.0f, 1.0f, runnerAt.z + 60.0f});
    auto* rigid = bus->AddComponent<RigidBody>();
    rigid->SetKinematic(true);
    bus->AddComponent<BoxCollider>()->SetSize(kVehicleSize);
    auto* movement = bus->AddComponent<BusCarMovementDynamic>();
    movement->vehicleMovemntScript = movement;
    movement->z = -10;
    movement->SetEnabled(false);
    GameObject* start = engine.CreateObject("StartTrigger");
    start->transform.SetPosition({20.0f, 1.0f, runnerAt.z + 5.0f});
    auto* volume = start->AddComponent<BoxCollider>();
    volume->SetSize({60.0f, 4.0f, 1.0f});
    volume->SetTrigger(true);
    start->AddComponent<DisableBusCarMovement>()->vehicleMovemntScript = movement;
    engine.EndBatch();

    ASSERT_TRUE(RunUntil([&] { return movement->Enabled(); }, 2.0));
    Step();
    const float z = bus->transform.Position().z;
    Step(30);
    EXPECT_NEAR(bus->transform.Position().z - z, -5.0f, 1e-3f);

    runner().DeathPlayer("death_bounce");
    const glm::vec3 stood = bus->transform.Position();
    RunFor(1.0);
    EXPECT_EQ(bus->transform.Position(), stood);
}

}  // namespace
}  // namespace lr::test
