#pragma once
// The endless track: lays the opening patches, keeps them ahead of the runner, recycles the oldest into a pool
// each time the runner crosses a recycle trigger and lays a random pooled patch at the far end, and shifts the
// whole world back along z as the score grows. The first run (the tutorial) lays only the tutorial patch.
//
// Patches are templates built from content; every patch is created once, on the first frame, and never destroyed.

#include <vector>

#include "platform/core/Component.h"

namespace lr {

class ObstacleManager;

// What the scene gives the generator (assets/scenes/game.json, section "track").
struct EnvironmentGeneratorSettings {
    float thershold = 0.0f;         // score of the next world shift
    float farLimit = 2000.0f;       // score between two shifts
    float backMoveThings = 100.0f;  // distance of one shift along -z

    // Each setting by its content key, with the range content may give it (platform/content/ContentReader.h).
    template <class Fields>
    void Bind(Fields& field) {
        field("thershold", thershold, 0.0f, 1.0e9f);
        field("farLimit", farLimit, 1.0f, 1.0e9f);
        field("backMoveThings", backMoveThings, 0.0f, 10000.0f);
    }
};

class EnvironmentGenerator : public Component, public EnvironmentGeneratorSettings {
public:
    static inline EnvironmentGenerator* ins = nullptr;

    // World positions of laid and parked patch roots. A patch's geometry sits 7.91 below its root, so a laid patch's
    // track is at y = 0 and a parked one is hidden below it.
    static constexpr float kLaidY = 7.91f;
    static constexpr float kParkedY = 5.43f;

    std::vector<Ref<GameObject>> _environmentPrefabs;  // 0..3: the opening patches; 4 on: the pool
    Ref<GameObject> _tutorialPrefab;
    Ref<GameObject> pauseObject;
    Ref<GameObject> latestEnvironment;                 // the patch laid last
    std::vector<Ref<GameObject>> activeEnvironments;   // in track order, 0 the oldest
    std::vector<Ref<GameObject>> disableEnvironments;  // the pool
    std::vector<Ref<ObstacleManager>> obstacleManagerOnPatch;
    std::vector<Ref<GameObject>> resetObjectList;  // other objects that move back with the patches
    Ref<GameObject> tutorialObject;
    // thershold, farLimit, backMoveThings: EnvironmentGeneratorSettings.
    bool environmentTriggeredOnlyOnce = false;  // recycle latch, held for 0.2 s

    void DestoryPreviousEnvironment();
    void AddOnDisableList();
    void HideObjectsOnJet(bool isHide);
    void CallOnLanding();
    void ResetEnvironmentTrigger();
    // The delayed end of a jet flight: HideObjectsOnJet(false).
    void ShowObjectsAfterJet();

    float NextPatchZ() const { return ZPosition; }
    int LastDraw() const { return rand; }

    const NamedCalls& Calls() const override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    void GenerateEvnOnDemand();
    GameObject* Lay(const GameObject& templateRoot, bool active);
    void Place(GameObject& patch, float y, float z);
    void Advance(const GameObject& patch);

    float ZPosition = 0.0f;
    int rand = 0;
};

}  // namespace lr
