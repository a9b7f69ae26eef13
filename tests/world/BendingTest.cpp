// The bending of the world: the controller and the global render parameters, the per-run bend and its changes,
// the simpler two-strength bend, and the follower that keeps an object under the runner.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/GameController.h"
#include "platform/core/GameObject.h"
#include "platform/render/WorldBending.h"
#include "support/GameFixture.h"
#include "world/CurveBehaviour.h"
#include "world/WorldCurver.h"
#include "world/shader.h"

namespace lr::test {
namespace {

// Runs the bend code on a headless engine, frame by frame, and checks the sizes, global values and
// positions that come out. The tests of the run's bend share one scene builder, which ties a bend
// controller to the component that changes it. They then set flags on the run controller and let
// time pass, so the order counts: build, note the starting bend, go live, wait for the first
// change. The two-strength bend and the follower have small setups of their own.
constexpr float kStep = 0.001f;  // the bend's step per frame in these tests

// --- The platform's controller and render parameters -----------------------------------------------------------

class BendingControllerTest : public GameFixture {};

TEST_F(BendingControllerTest, BendsWhatLiesAheadOfThePivotByTheSquareOfItsDistance) {
    auto* bend = engine().CreateObject("Bend")->AddComponent<WorldBendingController>();
    bend->upDownSize = -2.0f;
    // Unequal sizes of opposite sign make swapped axes or a lost sign show up in the drawn points.
    bend->leftRightSize = 1.0f;
    bend->pivot = {0.0f, 0.0f, 10.0f};
    struct Case {
        glm::vec3 point;
        glm::vec3 drawn;
    };
    // The offset is size × distance² × 0.001, added to x for left/right and to y for up/down,
    // while z stays. For the last point, 50 ahead, that is 2.5 × 1 on x (-3 becomes -0.5) and 2.5
    // × -2 on y (2 becomes -3).
    for (const Case& c : {Case{{0, 0, 10}, {0, 0, 10}},           // at the pivot
                          Case{{3, 1, 5}, {3, 1, 5}},             // behind it
                          Case{{0, 0, 110}, {10, -20, 110}},      // 100 ahead: 100² × 0.001 = 10 per unit of size
                          Case{{-3, 2, 60}, {-0.5f, -3, 60}}}) {  // 50 ahead: 2.5 per unit of size
        const glm::vec3 drawn = bend->Bend(c.point);
        EXPECT_NEAR(drawn.x, c.drawn.x, 1e-4f);
        EXPECT_NEAR(drawn.y, c.drawn.y, 1e-4f);
        EXPECT_NEAR(drawn.z, c.drawn.z, 1e-4f);
    }
    // With a pivot object the bend moves along with it.
    GameObject* camera = engine().CreateObject("Camera");
    // The pivot is now at z 500, so a point at z 600 is 100 ahead and drops by 20. The pivot's own
    // height of 4 does not enter the result.
    camera->transform.SetPosition({0.0f, 4.0f, 500.0f});
    bend->pivotObject = camera;
    EXPECT_EQ(bend->PivotPoint(), glm::vec3(0.0f, 4.0f, 500.0f));
    EXPECT_NEAR(bend->Bend({0.0f, 0.0f, 600.0f}).y, -20.0f, 1e-3f);
    // This point was bent by the fixed pivot at z 10 above. It now lies behind the pivot, so it
    // must come back exactly as given.
    EXPECT_EQ(bend->Bend({0.0f, 0.0f, 110.0f}), glm::vec3(0.0f, 0.0f, 110.0f));
}

TEST(RenderParams, IdsAreStableAndDistinctAndValuesAreKeptPerId) {
    // The table is the engine's. Names it has not seen yet.
    Engine engine;
    const std::string nameA = "_Test" + std::to_string(RenderParams::PropertyCount());
    const std::string nameB = nameA + "B";
    const int a = RenderParams::PropertyToID(nameA);
    const int b = RenderParams::PropertyToID(nameB);
    EXPECT_NE(a, b);
    EXPECT_EQ(RenderParams::PropertyToID(nameA), a);
    EXPECT_EQ(RenderParams::PropertyName(b), nameB);
    // An id that was handed out but never set reads as 0.
    EXPECT_EQ(RenderParams::GetGlobalFloat(a), 0.0f);
    RenderParams::SetGlobalFloat(a, 0.25f);
    RenderParams::SetGlobalFloat(b, -1.5f);
    EXPECT_EQ(RenderParams::GetGlobalFloat(a), 0.25f);
    EXPECT_EQ(RenderParams::GetGlobalFloat(b), -1.5f);
    // Ids that were never handed out are ignored.
    for (int bad : {-1, RenderParams::PropertyCount(), RenderParams::PropertyCount() + 7}) {
        // The count itself is the first id past the end, so it is tried along with a negative id
        // and one further out.
        RenderParams::SetGlobalFloat(bad, 9.0f);
        EXPECT_EQ(RenderParams::GetGlobalFloat(bad), 0.0f) << bad;
        EXPECT_EQ(RenderParams::PropertyName(bad), "") << bad;
    }
    // The ignored writes of 9 must not have landed on a valid entry.
    EXPECT_EQ(RenderParams::GetGlobalFloat(a), 0.25f);
}

// --- The run's bend ----------------------------------------------------------------------------------------------

struct BendScene {
    GameController* controller = nullptr;  // null: a scene without a run controller
    WorldBendingController* bend = nullptr;
    CurveBehaviour* curve = nullptr;
};

// Builds the controller (unless told not to), the bend and the component that drives it, then runs the first frame.
BendScene MakeBendScene(Engine& engine, HeadlessDriver& driver, bool withController = true) {
    BendScene scene;
    // The flag is static and outlives a scene, so it is cleared before a controller is created
    // that could see a value left by an earlier test.
    GameController::isPlayAgain = false;
    if (withController) scene.controller = engine.CreateObject("GameController")->AddComponent<GameController>();
    // The two components are added and wired inside the batch, so the references, the speed and
    // the targets are all set before it closes and the first frame runs.
    engine.BeginBatch();
    GameObject* world = engine.CreateObject("WorldBending");
    scene.bend = world->AddComponent<WorldBendingController>();
    scene.curve = world->AddComponent<CurveBehaviour>();
    scene.curve->curveWorldController = scene.bend;
    scene.curve->curveManipulationSpeed = kStep;
    // Every target lies beyond the start ranges, so the bend moves one way toward any of them.
    scene.curve->curveTargetsUpDown = {3.0f, 3.5f};
    // The highest starts are 0 for up/down and 2.5 for left/right, below the lowest targets of 3
    // and 5. A change of 8 s at 60 frames a second moves each size by 480 × 0.001 = 0.48, too
    // little to reach a target.
    scene.curve->curveTargetsLeftRight = {5.0f, 6.0f};
    engine.EndBatch();
    // Callers read the starting bend and the interval straight after this, so the frame that draws
    // them has to run here.
    driver.Step();
    return scene;
}

bool IsWhole(float value) { return std::floor(value) == value; }

TEST(CurveStart, EachSceneStartsFromARandomBendAndARandomWholeInterval) {
    std::set<float> upDowns, leftRights, intervals;
    // Each seed gets its own driver and scene, so the values differ only through the seed.
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        HeadlessConfig config;
        config.seed = seed;
        HeadlessDriver driver(config);
        const BendScene scene = MakeBendScene(driver.engine(), driver);
        const float interval = scene.curve->curveChangeTimeFloat;
        EXPECT_GE(interval, 15.0f) << seed;
        EXPECT_LE(interval, 44.0f) << seed;
        EXPECT_TRUE(IsWhole(interval)) << seed;
        // The number and the wait built from it must agree, or the routine would wait for another
        // time than the field shows.
        EXPECT_EQ(scene.curve->curveChangeTime.seconds, interval) << seed;
        EXPECT_GE(scene.bend->upDownSize, -2.5f) << seed;
        EXPECT_LE(scene.bend->upDownSize, 0.0f) << seed;
        EXPECT_GE(scene.bend->leftRightSize, -2.5f) << seed;
        EXPECT_LE(scene.bend->leftRightSize, 2.5f) << seed;
        EXPECT_FALSE(scene.curve->IsChangeNow()) << seed;
        upDowns.insert(scene.bend->upDownSize);
        leftRights.insert(scene.bend->leftRightSize);
        intervals.insert(interval);
    }
    // The sets count distinct values, so a draw that ignored the seed would leave one. Whole
    // intervals from 15 to 44 allow just 30 values and repeats are likely, hence the lower bound
    // for them.
    EXPECT_GT(upDowns.size(), 12u);
    EXPECT_GT(leftRights.size(), 12u);
    EXPECT_GT(intervals.size(), 6u);
}

class CurveBehaviourTest : public GameFixture {
protected:
    void Build(bool withController = true) {
        scene = MakeBendScene(engine(), driver, withController);
        startUpDown = scene.bend->upDownSize;
        startLeftRight = scene.bend->leftRightSize;
        interval = scene.curve->curveChangeTimeFloat;
    }
    // Needs a scene built with a controller, since it writes through that pointer.
    void GoLive() {
        scene.controller->isInGame = true;
        scene.controller->isInCutScene = false;
    }
    // Runs until the first change of targets has started (it is due one interval after the first frame).
    void RunToFirstChange() {
        // The half second covers the frames around the due time. A failed assertion here leaves
        // only this helper and the calling test goes on, so later failures in that test may just
        // follow from this one.
        ASSERT_TRUE(driver.RunUntil([&] { return scene.curve->IsChangeNow(); }, interval + 0.5));
    }
    // How far the bend has moved since the scene started, along both sizes.
    float MovedUpDown() const { return scene.bend->upDownSize - startUpDown; }
    float MovedLeftRight() const { return scene.bend->leftRightSize - startLeftRight; }

    BendScene scene;
    // Filled by Build. A test that makes its scene another way must set the interval itself before
    // it calls RunToFirstChange.
    float startUpDown = 0.0f, startLeftRight = 0.0f, interval = 0.0f;
};

TEST_F(CurveBehaviourTest, DrawsNoTargetsAndHoldsItsStartBendUntilTheRunIsLive) {
    struct Case {
        const char* name;
        bool controller, inGame, paused, ended;
    };
    for (const Case& c :
         {Case{"no run controller", false, false, false, false}, Case{"menus", true, false, false, false},
          Case{"paused", true, true, true, false}, Case{"run over", true, true, false, true}}) {
        Build(c.controller);
        if (scene.controller) {
            scene.controller->isInGame = c.inGame;
            scene.controller->isPaused = c.paused;
            scene.controller->isGameEnd = c.ended;
        }
        RunFor(50.0);  // longer than the longest interval
        EXPECT_FALSE(scene.curve->IsChangeNow()) << c.name;
        // The target lists hold 3, 3.5, 5 and 6, so a 0 here means that no target was ever drawn.
        EXPECT_EQ(scene.curve->upDown, 0.0f) << c.name;
        EXPECT_EQ(scene.curve->leftRight, 0.0f) << c.name;
        EXPECT_EQ(scene.bend->upDownSize, startUpDown) << c.name;
        EXPECT_EQ(scene.bend->leftRightSize, startLeftRight) << c.name;
        // The pending DisableVariable call is what ends a change, so none may be waiting when no
        // change began.
        EXPECT_FALSE(scene.curve->IsInvoking("DisableVariable")) << c.name;
        // Each case builds a full scene on the same engine. The old objects are destroyed and a
        // frame is run, so that a leftover controller or bend does not mix with the next case.
        engine().Destroy(&scene.curve->gameObject());
        if (scene.controller) engine().Destroy(&scene.controller->gameObject());
        Step();
    }
}

TEST_F(CurveBehaviourTest, OnceLiveEachIntervalStartsAChangeThatMovesTheBendForEightSeconds) {
    Build();
    GoLive();
    // Stops half a second short of the due time, to show that the change does not come early.
    RunFor(interval - 0.5);
    EXPECT_FALSE(scene.curve->IsChangeNow());
    EXPECT_EQ(scene.bend->upDownSize, startUpDown);

    RunToFirstChange();
    // The drawn targets must be exact members of the lists, not values in between.
    const std::vector<float>& upDowns = scene.curve->curveTargetsUpDown;
    const std::vector<float>& leftRights = scene.curve->curveTargetsLeftRight;
    EXPECT_NE(std::find(upDowns.begin(), upDowns.end(), scene.curve->upDown), upDowns.end());
    EXPECT_NE(std::find(leftRights.begin(), leftRights.end(), scene.curve->leftRight), leftRights.end());
    EXPECT_TRUE(scene.curve->IsInvoking("DisableVariable"));

    // One step per frame, whatever the frame time.
    const float upDown = scene.bend->upDownSize, leftRight = scene.bend->leftRightSize;
    // The frame time is doubled for a single frame. A step scaled by time would move 0.002 here,
    // and the expected move is still 0.001.
    driver.SetFrameTime(1.0 / 30.0);
    Step();
    EXPECT_NEAR(scene.bend->upDownSize - upDown, kStep, 1e-6f);
    EXPECT_NEAR(scene.bend->leftRightSize - leftRight, kStep, 1e-6f);
    driver.SetFrameTime(1.0 / 60.0);

    // The change ends 8 s after it started, with the next interval drawn; the bend has moved 8 s of frames.
    ASSERT_TRUE(driver.RunUntil([&] { return !scene.curve->IsChangeNow(); }, 8.5));
    const float moved = MovedUpDown();
    // 8 s at 60 frames a second is 480 steps, or 0.48. The 30 Hz frame took the time of two frames
    // but moved one step, which the margin of three steps covers.
    EXPECT_NEAR(moved, 8.0f * 60.0f * kStep, 3.0f * kStep);  // one 30 Hz frame among them, give or take a frame
    // Both sizes move in the same frames by the same step, so they differ only by float rounding.
    EXPECT_NEAR(MovedLeftRight(), moved, 1e-4f);
    EXPECT_GE(scene.curve->curveChangeTimeFloat, 15.0f);
    EXPECT_LE(scene.curve->curveChangeTimeFloat, 44.0f);
    EXPECT_EQ(scene.curve->curveChangeTime.seconds, scene.curve->curveChangeTimeFloat);

    // It holds until the next interval ends, then a new change moves it on.
    const float held = scene.bend->upDownSize;
    // 5 s is well under the shortest interval of 15 s, so no new change can fall due here.
    RunFor(5.0);
    EXPECT_EQ(scene.bend->upDownSize, held);
    ASSERT_TRUE(driver.RunUntil([&] { return scene.curve->IsChangeNow(); }, interval));
    EXPECT_TRUE(scene.curve->IsInvoking("DisableVariable"));
    RunFor(1.0);
    // One second is about 60 steps, so the bend should have risen by about 0.06; 0.05 is enough to
    // prove it.
    EXPECT_GT(scene.bend->upDownSize, held + 50.0f * kStep);
}

TEST_F(CurveBehaviourTest, TheBendStandsStillWhileThePauseDeathOrEndOfTheRunIsFlagged) {
    for (bool GameController::*flag :
         {&GameController::isPaused, &GameController::isDied, &GameController::isGameEnd}) {
        Build();
        GoLive();
        RunToFirstChange();
        // The flag goes up in the middle of a change. The bend must freeze at once, yet the change
        // stays pending and goes on when the flag is cleared.
        scene.controller->*flag = true;
        const float upDown = scene.bend->upDownSize, leftRight = scene.bend->leftRightSize;
        Step(30);
        EXPECT_EQ(scene.bend->upDownSize, upDown);
        EXPECT_EQ(scene.bend->leftRightSize, leftRight);
        scene.controller->*flag = false;
        // The two stretches of 30 frames take 1 s together, well inside the 8 s of the change, so
        // all 30 steps after the flag is cleared must count.
        Step(30);
        EXPECT_NEAR(scene.bend->upDownSize - upDown, 30.0f * kStep, 1e-4f);
        engine().Destroy(&scene.curve->gameObject());
        engine().Destroy(&scene.controller->gameObject());
        Step();
    }
}

TEST_F(CurveBehaviourTest, ARunThatDiedBeforeAWaitChangesItsBendNoMoreEvenAfterARevive) {
    Build();
    GoLive();
    scene.controller->isDied = true;
    RunFor(interval + 0.5);  // the routine wakes, finds the run dead and ends
    scene.controller->isDied = false;
    // 100 s is longer than two of the longest intervals, so a routine that was still alive would
    // have started a change by now. A flag raised during a change only pauses it, but death at the
    // end of a wait ends the routine for good.
    RunFor(100.0);
    EXPECT_FALSE(scene.curve->IsChangeNow());
    EXPECT_EQ(scene.bend->upDownSize, startUpDown);
}

TEST_F(CurveBehaviourTest, WithoutABendControllerItStillDrawsTargets) {
    scene = MakeBendScene(engine(), driver);
    // Removed after the first frame, so the start went normally and only the change itself has to
    // do without a controller.
    scene.curve->curveWorldController = nullptr;
    interval = scene.curve->curveChangeTimeFloat;
    GoLive();
    RunToFirstChange();
    Step(10);
    // 3 is the lowest up/down target and an undrawn one is 0, so this shows that the draw took
    // place.
    EXPECT_GE(scene.curve->upDown, 3.0f);
}

// --- The two-strength bend ---------------------------------------------------------------------------------------

TEST(WorldCurver, DrawsItsStrengthsInTheirRangesOnEachActivationAndSetsThemEveryFrame) {
    std::set<float> strengths, strengths2;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        HeadlessConfig config;
        config.seed = seed;
        HeadlessDriver driver(config);
        auto* curver = driver.engine().CreateObject("Curver")->AddComponent<WorldCurver>();
        // The first pass checks the draw made when the component was added, the second the one
        // made by switching the object off and on at the end of the first pass.
        for (int activation = 0; activation < 2; ++activation) {
            EXPECT_GE(curver->curveStrength, 0.0f);
            EXPECT_LE(curver->curveStrength, 0.004f);
            EXPECT_GE(curver->curveStrength2, -0.003f);
            EXPECT_LE(curver->curveStrength2, 0.003f);
            // The ids are checked before any frame has run, so they must be looked up on
            // activation.
            EXPECT_EQ(curver->m_CurveStrengthID, RenderParams::PropertyToID("_CurveStrength"));
            EXPECT_EQ(curver->m_CurveStrengthID2, RenderParams::PropertyToID("_CurveStrength2"));
            driver.Step();
            // The global values are read after the frame, since it is the frame that writes them.
            EXPECT_EQ(RenderParams::GetGlobalFloat(curver->m_CurveStrengthID), curver->curveStrength);
            EXPECT_EQ(RenderParams::GetGlobalFloat(curver->m_CurveStrengthID2), curver->curveStrength2);
            strengths.insert(curver->curveStrength);
            strengths2.insert(curver->curveStrength2);
            curver->gameObject().SetActive(false);
            curver->gameObject().SetActive(true);
        }
    }
    // 12 seeds with two activations give 24 draws. More than 20 distinct values show that the
    // second activation draws afresh rather than keeping the first strength.
    EXPECT_GT(strengths.size(), 20u);
    EXPECT_GT(strengths2.size(), 20u);
    // The second range reaches below zero, and the bounds above would also pass if it drew only
    // positive values.
    EXPECT_TRUE(std::any_of(strengths2.begin(), strengths2.end(), [](float s) { return s < 0.0f; }));
}

// --- The runner follower -----------------------------------------------------------------------------------------

class FollowerTest : public GameFixture {
protected:
    FollowerTest() {
        GameController::isPlayAgain = false;
        controller = engine().CreateObject("GameController")->AddComponent<GameController>();
        controller->isInGame = true;
        runnerObject = engine().CreateObject("Runner");
        follower = engine().CreateObject("Shadow")->AddComponent<shader>();
        // Both references name one object, so the tests move a single runner for position and
        // height alike.
        follower->playertaget = runnerObject;
        follower->playerObject = runnerObject;
    }
    glm::vec3 At() const { return follower->transform().Position(); }

    GameController* controller = nullptr;
    GameObject* runnerObject = nullptr;
    shader* follower = nullptr;
};

TEST_F(FollowerTest, StaysUnderTheRunnerOnTheGroundAndUnderItsJetPackAboveFourUnits) {
    struct Case {
        float height;
        float followerY;
    };
    // Height 4 still counts as the ground and 4.01 does not. Below the limit the follower keeps a
    // fixed -0.15 and above it a fixed 3, so neither a jump to 2 nor a flight at 10 carries it
    // along in y; x and z are copied.
    for (const Case& c :
         {Case{0.0f, -0.15f}, Case{2.0f, -0.15f}, Case{4.0f, -0.15f}, Case{4.01f, 3.0f}, Case{10.0f, 3.0f}}) {
        runnerObject->transform.SetPosition({3.0f, c.height, 57.5f});
        Step();
        EXPECT_EQ(At(), glm::vec3(3.0f, c.followerY, 57.5f)) << c.height;
    }
}

TEST_F(FollowerTest, HoldsWhereItIsWhileTheRunIsNotLive) {
    for (bool GameController::*flag :
         {&GameController::isPaused, &GameController::isDied, &GameController::isGameEnd}) {
        // The run is live from the constructor, so this one flag is all that holds the follower
        // back.
        controller->*flag = true;
        runnerObject->transform.SetPosition({-3.0f, 0.0f, 80.0f});
        Step();
        EXPECT_EQ(At(), glm::vec3(0.0f)) << (flag == &GameController::isPaused ? "paused" : "dead or over");
        // No frame runs between clearing this flag and raising the next, so the follower is still
        // at the origin for the next case.
        controller->*flag = false;
    }
    controller->isInGame = false;
    Step();
    EXPECT_EQ(At(), glm::vec3(0.0f));
    controller->isInGame = true;
    Step();
    // One live frame is enough to bring it all the way to the runner; it does not glide there.
    EXPECT_EQ(At(), glm::vec3(-3.0f, -0.15f, 80.0f));
}

}  // namespace
}  // namespace lr::test
