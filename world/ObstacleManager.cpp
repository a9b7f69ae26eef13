/*
 * Chooses which obstacle group a patch shows and returns its vehicles to their starting places.
 * Activation runs both steps, so a patch coming back from the pool is set up for the current
 * score. The vehicle reset relies on positions recorded on the first frame, while the recycle
 * trigger and the generator call in for resets and low-end trimming.
 */
#include "world/ObstacleManager.h"

#include "game/GameController.h"
#include "game/ProfileKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/services/Profile.h"
#include "world/BusCarMovementDynamic.h"

namespace lr {
namespace {

void SetActiveIfSet(const Ref<GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

}  // namespace

// A patch laid again also puts its vehicles back: one that drove during the patch's last use would otherwise stand
// wherever it stopped, out in front of the patch and across the lane of the patch before it, until the runner
// crossed this patch's recycle trigger.
void ObstacleManager::OnActivate() {
    ResetPatch();
    ResetVehicles();
}

// Until the tutorial has been played, the groups stay as the patch has them. Afterwards a score at
// or below the limit shows the starting group, and a higher one draws among the other three.
void ObstacleManager::ResetPatch() {
    if (!Profile::HasKey(keys::kTutorialPlayed)) return;
    const float score = GameController::manager ? GameController::manager->Score : 0.0f;
    if (score > kStartingScoreLimit) {
        // The draw gives 0, 1 or 2, which picks easy, medium or hard from the array below; a 1
        // shows the medium group.
        randomEnvironmentGenerator = Random::Range(0, 3);
        DisableObstacles();
        SetActiveIfSet(startingObstacles, false);
        const Ref<GameObject>* groups[] = {&easyObstacles, &mediumObstacles, &hardObstacles};
        SetActiveIfSet(*groups[randomEnvironmentGenerator], true);
    } else {
        SetActiveIfSet(startingObstacles, true);
        SetActiveIfSet(easyObstacles, false);
        SetActiveIfSet(hardObstacles, false);
        SetActiveIfSet(mediumObstacles, false);
    }
}

void ObstacleManager::DisableObstacles() {
    SetActiveIfSet(startingObstacles, false);
    SetActiveIfSet(easyObstacles, false);
    SetActiveIfSet(mediumObstacles, false);
    SetActiveIfSet(hardObstacles, false);
}

void ObstacleManager::OnFirstFrame() {
    if (!Profile::HasKey(keys::kTutorialPlayed)) return;
    auto record = [](const std::vector<Ref<BusCarMovementDynamic>>& vehicles, std::vector<glm::vec3>& positions) {
        if (positions.size() < vehicles.size()) positions.resize(vehicles.size());
        for (size_t i = 0; i < vehicles.size(); ++i) {
            // Local positions stay valid when the patch is laid elsewhere or shifted with the
            // world. A null vehicle keeps its slot, so indexes match between the two lists.
            if (vehicles[i]) positions[i] = vehicles[i]->transform().LocalPosition();
        }
    };
    record(easyDynamicObstacles, easyVehicleInitialPos);
    record(mediumDynamicObstacles, mediumVehicleInitialPos);
    record(hardDynamicObstacles, hardVehicleInitialPos);
}

void ObstacleManager::ResetVehicles() {
    auto reset = [](const std::vector<Ref<BusCarMovementDynamic>>& vehicles, const std::vector<glm::vec3>& positions) {
        for (size_t i = 0; i < vehicles.size(); ++i) {
            if (!vehicles[i]) continue;
            // An activation can come before the positions are recorded; the bound then leaves the
            // vehicle where it is instead of reading past the end.
            if (i < positions.size()) vehicles[i]->transform().SetLocalPosition(positions[i]);
            // Disabled, the vehicle waits in place until its start trigger enables it again.
            vehicles[i]->SetEnabled(false);
        }
    };
    reset(easyDynamicObstacles, easyVehicleInitialPos);
    reset(mediumDynamicObstacles, mediumVehicleInitialPos);
    reset(hardDynamicObstacles, hardVehicleInitialPos);
}

void ObstacleManager::DisableExtraThingsOnLowEndDevice() {
    for (const Ref<GameObject>& object : disableEnvThingsForLowEndDev) SetActiveIfSet(object, false);
}

void ObstacleManager::DestroyThingsOnLowEndDevice() {
    for (const Ref<GameObject>& object : destroyThingsOnLowEndDevice) {
        if (object) gameObject().engine().Destroy(object.Get());
    }
}

}  // namespace lr
