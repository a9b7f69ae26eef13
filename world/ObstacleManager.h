#pragma once
// The component on the root of every track patch: switches between the patch's four obstacle groups each time the
// patch is activated (a gentle starting group up to a score of 2500, then a random one of easy, medium and hard),
// records where its moving vehicles start so a recycle can put them back, and lists the scenery hidden during jet
// flight, the power-up point and the decoration dropped on low-end phones.

#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace lr {

class BusCarMovementDynamic;

class ObstacleManager : public Component {
public:
    // Score above which the difficulty groups replace the starting group.
    static constexpr float kStartingScoreLimit = 2500.0f;

    Ref<GameObject> easyObstacles;
    Ref<GameObject> mediumObstacles;
    Ref<GameObject> hardObstacles;
    std::vector<Ref<BusCarMovementDynamic>> easyDynamicObstacles;
    std::vector<Ref<BusCarMovementDynamic>> mediumDynamicObstacles;
    std::vector<Ref<BusCarMovementDynamic>> hardDynamicObstacles;
    std::vector<glm::vec3> easyVehicleInitialPos;
    std::vector<glm::vec3> mediumVehicleInitialPos;
    std::vector<glm::vec3> hardVehicleInitialPos;
    std::vector<Ref<GameObject>> hideObjectsInJet;
    Ref<GameObject> powerupTransforms;
    Ref<GameObject> startingObstacles;
    std::vector<Ref<GameObject>> disableEnvThingsForLowEndDev;
    std::vector<Ref<GameObject>> destroyThingsOnLowEndDevice;

    void ResetPatch();
    void DisableExtraThingsOnLowEndDevice();
    void DestroyThingsOnLowEndDevice();
    // Deactivates all four groups, each only if set.
    void DisableObstacles();
    // Puts every moving vehicle back where it started and stops it (the recycle step).
    void ResetVehicles();
    // The group drawn at the last reset after the starting score: 0 easy, 1 medium, 2 hard; -1 before any.
    int DrawnGroup() const { return randomEnvironmentGenerator; }

    void OnActivate() override;
    void OnFirstFrame() override;

private:
    int randomEnvironmentGenerator = -1;
};

}  // namespace lr
