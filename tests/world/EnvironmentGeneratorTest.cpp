// The endless track: opening patches, recycling through the pool, the world shift, obstacle groups by score and
// the jet-flight scenery.
#include <array>

#include "ads/_ads_manager.h"
#include "game/ProfileKeys.h"
#include "platform/services/ProfileStore.h"
#include "scenes/GameScenes.h"
#include "scenes/PatchBuilder.h"
#include "support/RunFixture.h"
#include "world/BusCarMovementDynamic.h"
#include "world/DestroyEnvironment.h"
#include "world/EnvironmentGenerator.h"
#include "world/ObstacleManager.h"
#include "world/TrackLegthCalculator.h"

namespace lr::test {
namespace {

// Loads the game scene and checks how patches are laid, retired, moved back with the world and
// dressed for score, jet flight and weak devices. The generator is reached through a static
// pointer, so a scene has to be loaded before a test uses it. Tests then act by setting the score,
// calling the generator or handing the runner's collider to a trigger, and they let time pass
// where a recycle latch or a delayed call is involved. The later fixtures cover the tutorial track
// and patches built from small definitions of their own.
class EnvironmentGeneratorTest : public RunFixture {
protected:
    // Looks the generator up on each call, so it follows a scene that was loaded again within a
    // test.
    EnvironmentGenerator& generator() { return *EnvironmentGenerator::ins; }
    static float PatchZ(const Ref<GameObject>& patch) { return patch->transform.Position().z; }
    static float LengthOf(const Ref<GameObject>& patch) {
        // The length is read from the patch's first child, so the order of a patch's children
        // matters here.
        return patch->Child(0)->GetComponent<TrackLegthCalculator>()->trackLength;
    }
    static bool AnyGroupActive(const ObstacleManager& manager) {
        for (const Ref<GameObject>* group :
             {&manager.startingObstacles, &manager.easyObstacles, &manager.mediumObstacles, &manager.hardObstacles}) {
            // A group that is not set is skipped. ActiveSelf looks at the group's own switch,
            // whatever the state of the patch above it.
            if (*group && (*group)->ActiveSelf()) return true;
        }
        return false;
    }
};

TEST_F(EnvironmentGeneratorTest, FourOpeningPatchesAreLaidEndToEndAndTheFirstHasNoObstacles) {
    LoadGame();
    Step();
    const auto& active = generator().activeEnvironments;
    ASSERT_EQ(active.size(), 4u);
    // Laid from z 0; the world shift's first eligible frame (threshold 0, score 0) then moved them all back once.
    float z = -generator().backMoveThings;
    // Each patch must start where the one before it ends, so z grows by each length in turn and
    // finishes at the spot for the next patch.
    for (const Ref<GameObject>& patch : active) {
        EXPECT_NEAR(PatchZ(patch), z, 1e-3);
        EXPECT_NEAR(patch->transform.Position().y, EnvironmentGenerator::kLaidY, 1e-4);
        z += LengthOf(patch);
    }
    EXPECT_NEAR(generator().NextPatchZ(), z, 1e-3);
    // The score is 0, so the second patch shows its starting group, and the empty first patch is
    // the exception.
    EXPECT_FALSE(AnyGroupActive(*active[0]->GetComponent<ObstacleManager>()));
    EXPECT_TRUE(active[1]->GetComponent<ObstacleManager>()->startingObstacles->ActiveSelf());
}

TEST_F(EnvironmentGeneratorTest, EachRecycleKeepsFourActiveAndLaysAtTheFarEnd) {
    LoadGame();
    Step();
    for (int i = 0; i < 6; ++i) {
        // Read before the recycle, which moves this value on to the end of the newly laid patch.
        const float farEnd = generator().NextPatchZ();
        // Held by value, since the front of the list is another patch after the recycle.
        Ref<GameObject> oldest = generator().activeEnvironments.front();
        generator().DestoryPreviousEnvironment();
        ASSERT_EQ(generator().activeEnvironments.size(), 4u);
        const Ref<GameObject>& laid = generator().activeEnvironments.back();
        // The retired patch takes part in the draw, so it may come straight back at the far end.
        EXPECT_EQ(oldest->ActiveSelf(), oldest == laid);
        EXPECT_TRUE(laid->ActiveSelf());
        EXPECT_NEAR(PatchZ(laid), farEnd, 1e-3);
        EXPECT_EQ(generator().latestEnvironment, laid);
        for (const Ref<GameObject>& parked : generator().disableEnvironments) {
            EXPECT_NEAR(parked->transform.Position().y, EnvironmentGenerator::kParkedY, 1e-4);
        }
        // Longer than the 0.2 s recycle latch, so the rounds stay apart.
        RunFor(0.3);
    }
}

TEST_F(EnvironmentGeneratorTest, WithAnEmptyPoolTheRetiredPatchComesStraightBack) {
    // Loads the scene directly, because the prefab list has to be cut before the first frame lays
    // the patches.
    driver.engine().LoadScene(kGameSceneIndex);
    auto* fresh = driver.engine().FindComponent<EnvironmentGenerator>();
    ASSERT_NE(fresh, nullptr);
    // Four prefabs are just enough for the four active patches, which leaves nothing for the pool.
    fresh->_environmentPrefabs.resize(4);
    Step();
    ASSERT_TRUE(generator().disableEnvironments.empty());
    for (int i = 0; i < 3; ++i) {
        const Ref<GameObject> oldest = generator().activeEnvironments.front();
        const float farEnd = generator().NextPatchZ();
        generator().DestoryPreviousEnvironment();
        // The retired patch is the only candidate for the draw, so the same object moves from the
        // front of the list to its back.
        EXPECT_EQ(generator().activeEnvironments.back(), oldest);
        EXPECT_TRUE(oldest->ActiveSelf());
        EXPECT_NEAR(PatchZ(oldest), farEnd, 1e-3);
        EXPECT_EQ(generator().activeEnvironments.size(), 4u);
        RunFor(0.3);
    }
}

TEST_F(EnvironmentGeneratorTest, TheRunnerCrossingRecycleTriggersRecyclesOncePerLatch) {
    LoadGame();
    StartRun();
    // Run the track for a while: every recycle trigger crossed retires one patch, and the count holds.
    const float startZ = runner().transform().Position().z;
    int recycles = 0;
    Ref<GameObject> front = generator().activeEnvironments.front();
    // Allows 40 s at 60 frames a second and stops early if the runner dies, since nothing steers
    // it here.
    for (int frame = 0; frame < 60 * 40 && !runner().Dead; ++frame) {
        Step();
        // A recycle removes the front patch, so a new front is the sign that one took place.
        if (generator().activeEnvironments.front() != front) {
            ++recycles;
            front = generator().activeEnvironments.front();
        }
        ASSERT_EQ(generator().activeEnvironments.size(), 4u);
    }
    EXPECT_GT(runner().transform().Position().z - startZ, 100.0f);
    EXPECT_GE(recycles, 1);

    // Two recycle triggers entered within the latch's 0.2 s: only the first recycles.
    RunFor(0.3);
    const Ref<GameObject> before = generator().activeEnvironments.front();
    // The triggers come from the third and fourth patches. A recycle retires the first, so these
    // patches stay in use through the check.
    std::vector<DestroyEnvironment*> triggers;
    generator().activeEnvironments[2]->GetComponentsInChildren(triggers);
    generator().activeEnvironments[3]->GetComponentsInChildren(triggers);
    ASSERT_GE(triggers.size(), 2u);
    // Calls the handler directly with the runner's collider, in place of a physical contact.
    triggers[0]->OnTriggerEnter(*runner()._col);
    const Ref<GameObject> afterFirst = generator().activeEnvironments.front();
    EXPECT_NE(afterFirst, before);
    // No frame has run since the first call, so the latch is still set and this entry must change
    // nothing.
    triggers[1]->OnTriggerEnter(*runner()._col);
    EXPECT_EQ(generator().activeEnvironments.front(), afterFirst);
    RunFor(0.25);
    // 0.25 s is just past the latch time, so the flag has to be down again.
    EXPECT_FALSE(generator().environmentTriggeredOnlyOnce);
}

TEST_F(EnvironmentGeneratorTest, TheWorldShiftsAtTheThresholdThenEveryFarLimit) {
    LoadGame();
    StartRun();
    // The run went live at score 0 with the threshold at 0: one shift already happened.
    EXPECT_FLOAT_EQ(generator().thershold, generator().farLimit);
    const float firstZ = PatchZ(generator().activeEnvironments[1]);
    // Taken before two more frames in which the runner keeps running, which is why the later check
    // on it allows a whole unit.
    const float runnerZ = runner().transform().Position().z;
    // One point short of the threshold: the patches must stay where they are.
    controller().Score = generator().farLimit - 1.0f;
    Step();
    EXPECT_NEAR(PatchZ(generator().activeEnvironments[1]), firstZ, 1e-3);
    // Reaching the threshold is enough; the score need not pass it.
    controller().Score = generator().farLimit;
    Step();
    EXPECT_NEAR(PatchZ(generator().activeEnvironments[1]), firstZ - generator().backMoveThings, 1e-3);
    // The runner moves back with the world, so the shift does not move it along the track.
    EXPECT_NEAR(runner().transform().Position().z, runnerZ - generator().backMoveThings, 1.0f);
    // The threshold climbs by one far limit with each shift: 0, then the limit, then twice the
    // limit.
    EXPECT_FLOAT_EQ(generator().thershold, 2 * generator().farLimit);
}

TEST_F(EnvironmentGeneratorTest, JetFlightHidesSceneryEverywhereAndLandingClearsTheCurrentPatch) {
    LoadGame();
    StartRun();
    std::vector<Ref<GameObject>> hidden;
    // Goes over the manager of every patch, parked ones included, since a parked patch may be laid
    // during the flight.
    for (const Ref<ObstacleManager>& manager : generator().obstacleManagerOnPatch) {
        for (const Ref<GameObject>& object : manager->hideObjectsInJet) hidden.push_back(object);
    }
    generator().HideObjectsOnJet(true);
    for (const Ref<GameObject>& object : hidden) EXPECT_FALSE(object->ActiveSelf());
    generator().CallOnLanding();
    // The scenery is still hidden 1.1 s after landing and back after 1.3 s, so its delayed return
    // falls between the two checks.
    RunFor(1.1);
    for (const Ref<GameObject>& object : hidden) EXPECT_FALSE(object->ActiveSelf());
    RunFor(0.2);
    for (const Ref<GameObject>& object : hidden) EXPECT_TRUE(object->ActiveSelf());
    // The front of the list is the patch the landing clears.
    const ObstacleManager& current = *generator().activeEnvironments[0]->GetComponent<ObstacleManager>();
    for (const Ref<GameObject>* group : {&current.easyObstacles, &current.mediumObstacles, &current.hardObstacles}) {
        EXPECT_FALSE((*group)->ActiveSelf());
    }
}

TEST_F(EnvironmentGeneratorTest, ALowEndPhoneDropsTheSkylineAndThePatchDecorationAndDrawsLessFar) {
    for (const bool capable : {true, false}) {
        SCOPED_TRACE(capable);
        // The flag is static and must be set before the scene loads, since the scene is set up
        // according to it. Each round therefore loads the game again.
        _ads_manager::deviceRamCapability = capable;
        LoadGame();
        Step();
        const GameObject* skyline = nullptr;
        for (const GameObject* child : camera().gameObject().Children()) {
            if (child->name == "Skyline") skyline = child;
        }
        ASSERT_NE(skyline, nullptr);
        EXPECT_EQ(skyline->ActiveSelf(), capable);
        const Camera& view = *camera().childCameraObject;
        // On a weak device both values must match at once. On a capable one it is enough that one
        // of them differs.
        EXPECT_EQ(view.farClip == 100.0f && view.fieldOfView == 70.0f, !capable);
        size_t decoration = 0;
        for (const Ref<ObstacleManager>& manager : generator().obstacleManagerOnPatch) {
            for (const Ref<GameObject>& object : manager->disableEnvThingsForLowEndDev) {
                ++decoration;
                EXPECT_EQ(object->ActiveSelf(), capable);
            }
        }
        // Without this count, empty decoration lists would let the loops above pass with nothing
        // checked.
        EXPECT_GT(decoration, 0u);
    }
    // Put back by hand, because the static flag would otherwise carry over into later tests.
    _ads_manager::deviceRamCapability = true;
}

TEST_F(EnvironmentGeneratorTest, OnALowEndPhoneTheDroppedDecorationStaysDroppedAfterAJetFlight) {
    _ads_manager::deviceRamCapability = false;
    LoadGame();
    StartRun();
    generator().HideObjectsOnJet(true);
    generator().CallOnLanding();
    // Waits past the moment the scenery returns, between 1.1 and 1.3 s after landing, as that is
    // when decoration could wrongly be switched on again.
    RunFor(1.3);
    size_t decoration = 0;
    for (const Ref<ObstacleManager>& manager : generator().obstacleManagerOnPatch) {
        for (const Ref<GameObject>& object : manager->disableEnvThingsForLowEndDev) {
            ++decoration;
            EXPECT_FALSE(object->ActiveSelf()) << object->name;
        }
        // What a flight hides it shows again; none of that is low-end decoration.
        for (const Ref<GameObject>& object : manager->hideObjectsInJet) EXPECT_TRUE(object->ActiveSelf());
    }
    _ads_manager::deviceRamCapability = true;
    EXPECT_GT(decoration, 0u);
}

class TutorialTrackTest : public RunFixture {
protected:
    TutorialTrackTest() : RunFixture(RunOptions{1, 4096, false}) {}
};

TEST_F(TutorialTrackTest, TheFirstRunLaysOnlyTheTutorialPatchAndNeverShifts) {
    LoadGame();
    Step();
    EnvironmentGenerator& generator = *EnvironmentGenerator::ins;
    // Neither the active list nor the pool is filled, yet one obstacle manager is registered: that
    // of the tutorial patch.
    EXPECT_TRUE(generator.activeEnvironments.empty());
    EXPECT_TRUE(generator.disableEnvironments.empty());
    ASSERT_EQ(generator.obstacleManagerOnPatch.size(), 1u);
    // The generator laid nothing itself, so its next position is still at the start.
    EXPECT_FLOAT_EQ(generator.NextPatchZ(), 0.0f);
    StartRun();
    // A normal run shifts at score 0 already and raises the threshold. Here it must stay 0 even at
    // a million points.
    controller().Score = 1e6f;
    Step(3);
    EXPECT_FLOAT_EQ(generator.thershold, 0.0f);
}

// Obstacle groups by score, on patches cloned from a template built from content.
class ObstacleGroupTest : public RunFixture {
protected:
    void SetUp() override {
        LoadGame();
        std::string error;
        PatchDef def;
        def.name = "groups";
        def.length = 40.0f;
        ObstacleDef barrier;
        barrier.kind = ObstacleKind::LowBarrier;
        barrier.z = 20.0f;
        // The same barrier goes into the starting, easy, medium and hard groups, so each of them
        // has content and only the choice of group is under test.
        for (size_t g = 0; g < 4; ++g) def.groups[g].push_back(barrier);
        patchTemplate = BuildPatchTemplate(driver.engine(), def);
    }

    // A patch whose easy group is one bus in the lane at x 3, started by a trigger at patch z 20; laid at z 500.
    GameObject* LayBusPatch() {
        PatchDef def;
        def.name = "buses";
        def.length = 80.0f;
        def.recycleTriggerZ = 10.0f;
        ObstacleDef bus;
        bus.kind = ObstacleKind::Bus;
        bus.lane = 3.0f;
        bus.z = 60.0f;
        // The start trigger lies 40 units before the bus, inside the 80 units of the patch.
        bus.triggerZ = 20.0f;
        def.groups[static_cast<size_t>(PatchGroup::Easy)].push_back(bus);
        GameObject* patch = driver.engine().Instantiate(*BuildPatchTemplate(driver.engine(), def));
        patch->transform.SetPosition({0.0f, EnvironmentGenerator::kLaidY, 500.0f});
        return patch;
    }

    GameObject* patchTemplate = nullptr;
};

TEST_F(ObstacleGroupTest, TheStartingGroupUpTo2500AndOneDifficultyGroupAboveDrawnEvenly) {
    GameObject* patch = driver.engine().Instantiate(*patchTemplate);
    ObstacleManager& manager = *patch->GetComponent<ObstacleManager>();
    // The starting group comes first, so drawn group n, counted from 0 for easy, is found at index
    // n + 1.
    const std::array<const Ref<GameObject>*, 4> groups = {&manager.startingObstacles, &manager.easyObstacles,
                                                          &manager.mediumObstacles, &manager.hardObstacles};
    // The limit belongs to the starting side: 2500 still shows the starting group, and 2500.5
    // below no longer does.
    controller().Score = 2500.0f;
    // The group is chosen when the patch is activated, so a new score takes effect only after
    // switching it off and on.
    patch->SetActive(false);
    patch->SetActive(true);
    EXPECT_TRUE((*groups[0])->ActiveSelf());
    for (size_t g = 1; g < 4; ++g) EXPECT_FALSE((*groups[g])->ActiveSelf());

    controller().Score = 2500.5f;
    std::array<int, 3> counts{};
    // With 3000 draws a fair third varies by about 26 (one standard deviation), so the margin of
    // 150 is wide for chance and still far from a wrong range.
    constexpr int kDraws = 3000;
    for (int i = 0; i < kDraws; ++i) {
        patch->SetActive(false);
        patch->SetActive(true);
        int shown = 0;
        for (size_t g = 0; g < 4; ++g) shown += (*groups[g])->ActiveSelf() ? 1 : 0;
        // Exactly one group may show: two would lay obstacles over each other, and none would
        // leave the patch bare.
        ASSERT_EQ(shown, 1);
        ASSERT_FALSE((*groups[0])->ActiveSelf());
        ++counts[static_cast<size_t>(manager.DrawnGroup())];
        ASSERT_TRUE((*groups[static_cast<size_t>(manager.DrawnGroup()) + 1])->ActiveSelf());
    }
    // Seeded: the counts are fixed for this seed, and a third each is 1000; a wrong draw range would give 0 or 1500.
    for (int count : counts) EXPECT_NEAR(count, kDraws / 3, 150);
}

TEST_F(ObstacleGroupTest, CrossingTheRecycleTriggerPutsThePatchVehiclesBackAndStopsThem) {
    GameObject* patch = LayBusPatch();
    ObstacleManager& manager = *patch->GetComponent<ObstacleManager>();
    // Switched on by hand, as the score here does not call for the easy group. It has to be on
    // before the next frame, which records the starting places.
    manager.easyObstacles->SetActive(true);
    Step();  // the patch's first frame records where its vehicles start
    ASSERT_EQ(manager.easyDynamicObstacles.size(), 1u);
    BusCarMovementDynamic& vehicle = *manager.easyDynamicObstacles[0];
    ASSERT_EQ(manager.easyVehicleInitialPos.size(), 1u);
    // The local position is measured from the patch, so it stays comparable wherever the patch is
    // laid.
    const glm::vec3 start = vehicle.transform().LocalPosition();

    // Enabling the movement directly does the work of the start trigger, which the runner never
    // reaches here.
    vehicle.SetEnabled(true);
    RunFor(1.0);
    EXPECT_LT(vehicle.transform().LocalPosition().z, start.z - 5.0f);  // it drove toward the runner

    std::vector<DestroyEnvironment*> triggers;
    patch->GetComponentsInChildren(triggers);
    ASSERT_EQ(triggers.size(), 1u);
    RunFor(0.3);  // past any recycle latch of the scene's own start
    triggers[0]->OnTriggerEnter(*runner()._col);
    // The comparison is exact because the recorded position itself is put back, and it holds at
    // once, with no frame in between.
    EXPECT_EQ(vehicle.transform().LocalPosition(), start);
    EXPECT_FALSE(vehicle.Enabled());
}

// A patch laid again puts its vehicles back as well: one that drove during the patch's last use must not stand
// wherever it stopped, in front of the patch and across the lane of the patch before it.
TEST_F(ObstacleGroupTest, APatchLaidAgainPutsItsVehiclesBackAndStopsThem) {
    GameObject* patch = LayBusPatch();
    ObstacleManager& manager = *patch->GetComponent<ObstacleManager>();
    manager.easyObstacles->SetActive(true);
    Step();
    ASSERT_EQ(manager.easyDynamicObstacles.size(), 1u);
    BusCarMovementDynamic& vehicle = *manager.easyDynamicObstacles[0];
    const glm::vec3 start = vehicle.transform().LocalPosition();
    vehicle.SetEnabled(true);
    RunFor(2.0);
    // Makes sure the bus really left its place, or the later check would pass without a reset.
    ASSERT_LT(vehicle.transform().LocalPosition().z, start.z - 10.0f);

    // Retired to the pool, then laid again further on, as the generator does.
    patch->SetActive(false);
    Step();
    // The patch moves from z 500 to 900, but the expected start is local, so it does not change.
    patch->transform.SetPosition({0.0f, EnvironmentGenerator::kLaidY, 900.0f});
    // Activation itself must do the reset: the checks follow with no frame run, so the bus is
    // never seen at its old stopping place.
    patch->SetActive(true);
    EXPECT_EQ(vehicle.transform().LocalPosition(), start);
    EXPECT_FALSE(vehicle.Enabled());
}

}  // namespace
}  // namespace lr::test
