// The shipped track content in the game: every patch of the catalogue built into a patch template with its
// obstacles in their groups, coins, vehicles, scenery lists, gates and props; the generator laying the catalogue;
// and a long run over it, in which each recycle retires only a patch the runner has left.
#include <cmath>
#include <string>

#include "scenes/GameScenes.h"
#include "scenes/PatchBuilder.h"
#include "support/RunFixture.h"
#include "world/BusCarMovementDynamic.h"
#include "world/DisableBusCarMovement.h"
#include "world/EnableDisableAnimator.h"
#include "world/EnvironmentGenerator.h"
#include "world/ObstacleManager.h"
#include "world/OpenGates.h"
#include "world/StopVehiclesOnCollision.h"
#include "world/TrackLegthCalculator.h"

namespace lr::test {
namespace {

const SceneContent& Content() {
    static const SceneContent content = [] {
        std::string error;
        std::optional<SceneContent> loaded = LoadSceneContent(error);
        EXPECT_TRUE(loaded) << error;
        return loaded ? std::move(*loaded) : SceneContent{};
    }();
    return content;
}

std::vector<const PatchDef*> AllPatches() {
    const PatchCatalogue& catalogue = Content().game.patches;
    std::vector<const PatchDef*> all;
    for (const PatchDef& def : catalogue.opening) all.push_back(&def);
    for (const PatchDef& def : catalogue.pool) all.push_back(&def);
    if (catalogue.tutorial) all.push_back(&*catalogue.tutorial);
    return all;
}

// The obstacles of a group object, in the order they were laid: its children with a solid box.
std::vector<GameObject*> SolidsOf(const GameObject& group) {
    std::vector<GameObject*> solids;
    for (GameObject* child : group.Children()) {
        const BoxCollider* box = child->GetComponent<BoxCollider>();
        if (box && !box->IsTrigger()) solids.push_back(child);
    }
    return solids;
}

int CoinsUnder(const GameObject& object) {
    int count = object.CompareTag("Coin") ? 1 : 0;
    for (const GameObject* child : object.Children()) count += CoinsUnder(*child);
    return count;
}

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

class TrackContentTest : public RunFixture {
protected:
    EnvironmentGenerator& generator() { return *EnvironmentGenerator::ins; }
};

TEST_F(TrackContentTest, EveryPatchIsBuiltWithItsObstaclesCoinsVehiclesAndSceneryInPlace) {
    LoadGame();
    ASSERT_GE(AllPatches().size(), 13u);
    const PatchAnimations animations{Content().game.gateAnimation, Content().game.propAnimation};
    float at = 1000.0f;
    for (const PatchDef* def : AllPatches()) {
        SCOPED_TRACE(def->source);
        GameObject* patch = driver.engine().Instantiate(*BuildPatchTemplate(driver.engine(), *def, animations));
        const glm::vec3 origin(0.0f, 0.0f, at);  // patch space in the world: the surface at y 0
        patch->transform.SetPosition(origin + glm::vec3(0.0f, EnvironmentGenerator::kLaidY, 0.0f));
        at += def->length + 50.0f;
        controller().Score = 0.0f;
        patch->SetActive(false);
        patch->SetActive(true);
        Step();

        ObstacleManager& manager = *patch->GetComponent<ObstacleManager>();
        EXPECT_NEAR(patch->Child(0)->GetComponent<TrackLegthCalculator>()->trackLength, def->length, 1e-3f);
        const GameObject* groups[5] = {manager.startingObstacles.Get(), manager.easyObstacles.Get(),
                                       manager.mediumObstacles.Get(), manager.hardObstacles.Get(),
                                       patch->FindChild("Always")};
        const std::vector<Ref<BusCarMovementDynamic>>* vehicles[5] = {nullptr, &manager.easyDynamicObstacles,
                                                                      &manager.mediumDynamicObstacles,
                                                                      &manager.hardDynamicObstacles, nullptr};
        for (size_t g = 0; g < 5; ++g) {
            ASSERT_NE(groups[g], nullptr);
            const std::vector<ObstacleDef>& defs = def->groups[g];
            const std::vector<GameObject*> solids = SolidsOf(*groups[g]);
            ASSERT_EQ(solids.size(), defs.size()) << kPatchGroupNames[g];
            size_t vehicleIndex = 0;
            for (size_t i = 0; i < defs.size(); ++i) {
                const std::string what = defs[i].entry;
                const ObstacleBox box = BoxOf(defs[i]);
                EXPECT_TRUE(solids[i]->CompareTag(box.tag)) << what;
                ExpectNear(solids[i]->GetComponent<BoxCollider>()->Size(), box.size, what);
                ExpectNear(solids[i]->transform.Position(), origin + box.center, what);
                if (!IsVehicle(defs[i].kind)) continue;
                // A vehicle is listed for its recycle, stands until its start trigger, and has a front volume.
                ASSERT_NE(vehicles[g], nullptr) << what;
                ASSERT_LT(vehicleIndex, vehicles[g]->size()) << what;
                auto* movement = solids[i]->GetComponent<BusCarMovementDynamic>();
                EXPECT_EQ((*vehicles[g])[vehicleIndex++].Get(), movement) << what;
                EXPECT_FALSE(movement->Enabled()) << what;
                EXPECT_EQ(movement->z, -static_cast<int>(std::lround(defs[i].speed))) << what;
                std::vector<DisableBusCarMovement*> starts;
                groups[g]->GetComponentsInChildren(starts, true);
                bool started = false;
                for (const DisableBusCarMovement* start : starts) {
                    if (start->vehicleMovemntScript.Get() != movement) continue;
                    started = true;
                    EXPECT_NEAR(start->transform().Position().z, origin.z + defs[i].triggerZ, 1e-3f) << what;
                }
                EXPECT_TRUE(started) << what;
                auto* front = solids[i]->GetComponentInChildren<StopVehiclesOnCollision>(true);
                ASSERT_NE(front, nullptr) << what;
                EXPECT_EQ(front->vehicleMovemntScript.Get(), movement) << what;
            }
            if (vehicles[g]) {
                EXPECT_EQ(vehicleIndex, vehicles[g]->size()) << kPatchGroupNames[g];
            }
            // Up to a score of 2500 the starting group shows, with the always group.
            const bool shown =
                g == static_cast<size_t>(PatchGroup::Starting) || g == static_cast<size_t>(PatchGroup::Always);
            EXPECT_EQ(groups[g]->ActiveInHierarchy(), shown) << kPatchGroupNames[g];
        }

        int rowsByGroup[5] = {};
        for (const CoinRowDef& row : def->coins) {
            EXPECT_EQ(row.count, 10) << row.entry;
            ++rowsByGroup[static_cast<size_t>(row.group)];
        }
        for (size_t g = 0; g < 4; ++g) EXPECT_EQ(CoinsUnder(*groups[g]), 10 * rowsByGroup[g]) << kPatchGroupNames[g];
        EXPECT_EQ(CoinsUnder(*patch->FindChild("Coins")), 10 * rowsByGroup[4]);

        size_t hidden = 0, lowEnd = 0;
        for (const SceneryDef& piece : def->scenery) {
            hidden += piece.hideInJet ? 1 : 0;
            lowEnd += piece.lowEnd ? 1 : 0;
        }
        EXPECT_EQ(manager.hideObjectsInJet.size(), hidden);
        EXPECT_EQ(manager.disableEnvThingsForLowEndDev.size(), lowEnd);
        EXPECT_EQ(patch->FindChild("Scenery")->Children().size(), def->scenery.size());
        ASSERT_EQ(static_cast<bool>(manager.powerupTransforms), def->powerup.has_value());
        if (def->powerup)
            ExpectNear(manager.powerupTransforms->transform.Position(), origin + *def->powerup, "powerup");

        std::vector<OpenGates*> gates;
        std::vector<EnableDisableAnimator*> props;
        patch->GetComponentsInChildren(gates, true);
        patch->GetComponentsInChildren(props, true);
        EXPECT_EQ(gates.size(), def->gates.size());
        EXPECT_EQ(props.size(), def->props.size());
    }
}

TEST_F(TrackContentTest, PatchesLaidInRunsShowADifficultyGroupOfTheirOwnBeyondTheStartingScore) {
    LoadGame();
    const PatchCatalogue& catalogue = Content().game.patches;
    std::vector<const PatchDef*> laid;
    for (const PatchDef& def : catalogue.opening) laid.push_back(&def);
    for (const PatchDef& def : catalogue.pool) laid.push_back(&def);
    for (const PatchDef* def : laid) {
        SCOPED_TRACE(def->source);
        GameObject* patch = driver.engine().Instantiate(*BuildPatchTemplate(driver.engine(), *def));
        ObstacleManager& manager = *patch->GetComponent<ObstacleManager>();
        controller().Score = ObstacleManager::kStartingScoreLimit + 1.0f;
        int seen[3] = {};
        for (int draw = 0; draw < 60; ++draw) {
            patch->SetActive(false);
            patch->SetActive(true);
            const int drawn = manager.DrawnGroup();
            ASSERT_GE(drawn, 0);
            ++seen[drawn];
            const GameObject* group = (drawn == 0   ? manager.easyObstacles
                                       : drawn == 1 ? manager.mediumObstacles
                                                    : manager.hardObstacles)
                                          .Get();
            // Every difficulty group has obstacles of its own: no draw leaves the patch bare.
            EXPECT_EQ(SolidsOf(*group).size(), def->groups[static_cast<size_t>(drawn) + 1].size());
            EXPECT_FALSE(SolidsOf(*group).empty());
            EXPECT_TRUE(group->ActiveInHierarchy());
            EXPECT_FALSE(manager.startingObstacles->ActiveInHierarchy());
        }
        for (int count : seen) EXPECT_GT(count, 0);
    }
}

TEST_F(TrackContentTest, TheGeneratorLaysTheOpeningPatchesInOrderAndPoolsTheRest) {
    LoadGame();
    Step();
    const PatchCatalogue& catalogue = Content().game.patches;
    ASSERT_EQ(generator().activeEnvironments.size(), catalogue.opening.size());
    for (size_t i = 0; i < catalogue.opening.size(); ++i) {
        EXPECT_EQ(generator().activeEnvironments[i]->name.rfind(catalogue.opening[i].name, 0), 0u)
            << generator().activeEnvironments[i]->name;
    }
    EXPECT_EQ(generator().disableEnvironments.size(), catalogue.pool.size());
    EXPECT_EQ(generator().obstacleManagerOnPatch.size(), catalogue.opening.size() + catalogue.pool.size());
}

TEST_F(TrackContentTest, ALongRunRetiresEachPatchOnlyOnceTheRunnerHasLeftIt) {
    LoadGame();
    StartRun();
    // A board put back after every fatal hit (the runner is not steered) keeps the run going over every kind of
    // patch, past the starting score into the difficulty groups.
    KeepABoardUnderTheRunner();
    controller().Score = 0.0f;
    int recycles = 0;
    Ref<GameObject> front = generator().activeEnvironments.front();
    float lowest = 0.0f;
    double sunkSince = -1.0, longestSunk = 0.0;
    while (Time::Now() < 240.0 && recycles < 60) {
        const float frontEnd =
            front->transform.Position().z + front->Child(0)->GetComponent<TrackLegthCalculator>()->trackLength;
        Step();
        const float feet = runner().transform().Position().y;
        lowest = std::min(lowest, feet);
        if (feet >= -0.02f) {
            sunkSince = -1.0;
        } else if (sunkSince < 0.0) {
            sunkSince = Time::Now();
        } else {
            longestSunk = std::max(longestSunk, Time::Now() - sunkSince);
        }
        if (generator().activeEnvironments.front() == front) continue;
        ++recycles;
        // The retired patch ends behind the runner's feet: its floor vanished where nothing stood on it.
        EXPECT_LE(frontEnd, runner().transform().Position().z) << "recycle " << recycles;
        front = generator().activeEnvironments.front();
    }
    EXPECT_GE(recycles, 20);
    EXPECT_GT(controller().Score, ObstacleManager::kStartingScoreLimit);
    // The runner never sank through the track (a patch retired under it would drop it through): landing from a
    // roof it may end one physics step a step's fall below the floor, and the next step stands it back on it.
    EXPECT_GT(lowest, -0.4f);
    EXPECT_LE(longestSunk, 2.0 * Time::kPhysicsStep);
}

}  // namespace
}  // namespace lr::test
