/*
 * Builds the track at startup and then moves its patches between an active list and a pool.
 * ZPosition is the shared cursor: it holds the z at which the next patch goes, so a patch is
 * placed first and the cursor advanced by its length afterwards. A recycle retires the oldest
 * active patch, then draws one from the pool and lays it at the cursor. World shifts move the
 * cursor together with the patches, which keeps later patches joined to the track. Jet flights
 * hide and restore objects through the obstacle managers collected while patches are created.
 */
#include "world/EnvironmentGenerator.h"

#include <algorithm>

#include "ads/_ads_manager.h"
#include "game/GameController.h"
#include "game/ProfileKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/EventLog.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/services/Profile.h"
#include "runner/Character.h"
#include "world/ObstacleManager.h"
#include "world/TrackLegthCalculator.h"

namespace lr {

const NamedCalls& EnvironmentGenerator::Calls() const {
    static const NamedCalls calls = NamedCalls::Of<EnvironmentGenerator>({
        {"ResetEnvironmentTrigger", &EnvironmentGenerator::ResetEnvironmentTrigger},
        {"ShowObjectsAfterJet", &EnvironmentGenerator::ShowObjectsAfterJet},
    });
    return calls;
}

// The check keeps a generator that has registered itself in the meantime from being cleared by an
// older one.
void EnvironmentGenerator::OnDestroyed() {
    if (ins == this) ins = nullptr;
}

// Creates a patch and registers its obstacle manager, for pooled patches as well, so jet flights
// and power shoes reach them before they are first laid. Positioning is left to the caller.
GameObject* EnvironmentGenerator::Lay(const GameObject& templateRoot, bool active) {
    GameObject* patch = gameObject().engine().Instantiate(templateRoot);
    latestEnvironment = patch;
    if (ObstacleManager* manager = patch->GetComponent<ObstacleManager>()) {
        obstacleManagerOnPatch.emplace_back(manager);
        // What stands in a jet's flight stands in a power-shoes jump too: the runner hides it while they are worn.
        if (Character* runner = Character::main) {
            for (const Ref<GameObject>& object : manager->hideObjectsInJet) {
                runner->hideWhenInShoesPowerup.push_back(object);
            }
        }
    }
    if (!active) patch->SetActive(false);
    return patch;
}

void EnvironmentGenerator::Place(GameObject& patch, float y, float z) { patch.transform.SetPosition({0.0f, y, z}); }

// The length is read from the patch's first child. With lengths of 100, four opening patches stand
// at z 0, 100, 200 and 300, and the cursor ends at 400.
void EnvironmentGenerator::Advance(const GameObject& patch) {
    GameObject* first = patch.Child(0);
    if (!first) return;
    if (const TrackLegthCalculator* length = first->GetComponent<TrackLegthCalculator>()) {
        ZPosition += length->trackLength;
    }
}

void EnvironmentGenerator::OnFirstFrame() {
    ins = this;
    environmentTriggeredOnlyOnce = false;
    const bool lowEnd = !_ads_manager::deviceRamCapability;

    // The tutorial patch joins neither list, so a recycle during the tutorial finds nothing to
    // retire or lay.
    if (!Profile::HasKey(keys::kTutorialPlayed)) {
        if (pauseObject) pauseObject->SetActive(false);
        if (_tutorialPrefab) Place(*Lay(*_tutorialPrefab, true), kLaidY, ZPosition);
        return;
    }

    // With six templates, 0 to 3 are laid and 4 and 5 go to the pool; with three, all are laid and
    // the pool starts empty.
    const size_t count = _environmentPrefabs.size();
    for (size_t i = 0; i < std::min<size_t>(4, count); ++i) {
        if (!_environmentPrefabs[i]) continue;
        GameObject* patch = Lay(*_environmentPrefabs[i], true);
        activeEnvironments.emplace_back(patch);
        Place(*patch, kLaidY, ZPosition);
        Advance(*patch);
        if (i == 0 && !obstacleManagerOnPatch.empty() && obstacleManagerOnPatch[0]) {
            // The run starts on a patch without obstacles.
            obstacleManagerOnPatch[0]->DisableObstacles();
        }
        if (lowEnd) {
            if (ObstacleManager* manager = patch->GetComponent<ObstacleManager>())
                manager->DisableExtraThingsOnLowEndDevice();
        }
    }
    for (size_t i = 4; i < count; ++i) {
        if (!_environmentPrefabs[i]) continue;
        GameObject* patch = Lay(*_environmentPrefabs[i], false);
        disableEnvironments.emplace_back(patch);
        if (lowEnd) {
            if (ObstacleManager* manager = patch->GetComponent<ObstacleManager>())
                manager->DisableExtraThingsOnLowEndDevice();
        }
    }
    if (tutorialObject) tutorialObject->SetActive(false);
}

void EnvironmentGenerator::DestoryPreviousEnvironment() {
    // Retiring comes first, so the pool has a patch to draw even if it was empty. The patch just
    // retired is among the candidates and may be laid again at once.
    AddOnDisableList();
    GenerateEvnOnDemand();
    EventLog::Emit("recycle", {{"active", static_cast<int>(activeEnvironments.size())}});
    Invoke("ResetEnvironmentTrigger", 0.2f);
}

void EnvironmentGenerator::AddOnDisableList() {
    if (activeEnvironments.empty()) return;
    const Ref<GameObject> oldest = activeEnvironments.front();
    activeEnvironments.erase(activeEnvironments.begin());
    if (!oldest) return;
    disableEnvironments.push_back(oldest);
    oldest->SetActive(false);
}

void EnvironmentGenerator::GenerateEvnOnDemand() {
    if (disableEnvironments.empty()) return;
    // The upper bound is exclusive: a pool of five gives an index from 0 to 4.
    rand = Random::Range(0, static_cast<int>(disableEnvironments.size()));
    const Ref<GameObject> patch = disableEnvironments[static_cast<size_t>(rand)];
    disableEnvironments.erase(disableEnvironments.begin() + rand);
    if (!patch) return;
    latestEnvironment = patch;
    // Placed before it is activated, so its reset and its first frame see it where it will be run.
    Place(*patch, kLaidY, ZPosition);
    // Activation also makes the patch's ObstacleManager choose its obstacles and reset its
    // vehicles.
    patch->SetActive(true);
    activeEnvironments.push_back(patch);
    for (const Ref<GameObject>& parked : disableEnvironments) {
        if (parked) Place(*parked, kParkedY, Random::Range(0.0f, ZPosition));
    }
    Advance(*patch);
}

void EnvironmentGenerator::ResetEnvironmentTrigger() { environmentTriggeredOnlyOnce = false; }

void EnvironmentGenerator::OnFrame() {
    const GameController* controller = GameController::manager;
    if (!controller || controller->isPaused || controller->isDied || controller->isGameEnd) return;
    if (Profile::GetInt(keys::kTutorialPlayed) != 1) return;
    // One shift is made per frame at most. With a threshold of 2000 and a farLimit of 2000, a
    // score of 4100 shifts on this frame and again on the next, leaving the threshold at 6000.
    if (controller->Score < thershold) return;
    thershold += farLimit;
    // The cursor moves by the same distance as the patches: with a shift of 100, a patch at 300
    // goes to 200 and the cursor from 400 to 300, so the gap stays 100.
    ZPosition -= backMoveThings;
    auto shift = [this](const Ref<GameObject>& object) {
        if (!object) return;
        const glm::vec3 at = object->transform.Position();
        object->transform.SetPosition({at.x, at.y, at.z - backMoveThings});
    };
    for (const Ref<GameObject>& object : resetObjectList) shift(object);
    for (const Ref<GameObject>& patch : activeEnvironments) shift(patch);
    for (const Ref<GameObject>& patch : disableEnvironments) shift(patch);
}

void EnvironmentGenerator::HideObjectsOnJet(bool isHide) {
    // Pooled patches are covered too, since a recycle may lay one while the flight lasts.
    for (const Ref<ObstacleManager>& manager : obstacleManagerOnPatch) {
        if (!manager) continue;
        for (const Ref<GameObject>& object : manager->hideObjectsInJet) {
            if (object) object->SetActive(!isHide);
        }
    }
    if (isHide || activeEnvironments.empty() || !activeEnvironments[0]) return;
    // The runner comes down on a cleared patch.
    if (ObstacleManager* manager = activeEnvironments[0]->GetComponent<ObstacleManager>()) {
        for (const Ref<GameObject>* group :
             {&manager->easyObstacles, &manager->mediumObstacles, &manager->hardObstacles}) {
            if (*group) (*group)->SetActive(false);
        }
    }
}

void EnvironmentGenerator::CallOnLanding() { Invoke("ShowObjectsAfterJet", 1.2f); }

void EnvironmentGenerator::ShowObjectsAfterJet() { HideObjectsOnJet(false); }

}  // namespace lr
