/*
 * Sets up coin and pickup scenarios around a runner held still, so that an object put at an offset
 * stays where the test wants it. StartStandingRun comes first; the other helpers read the live
 * runner, generator or power-up manager, and RunOn sets the track moving again.
 */
#include "support/PowerUpFixture.h"

#include <algorithm>

#include "ads/_ads_manager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace lr::test {

PowerUpFixture::PowerUpFixture(PowerUpOptions phone)
    : RunFixture(RunOptions{.seed = phone.seed, .tutorialPlayed = phone.tutorialPlayed}), powerUpOptions(phone) {
    // Set before any scene is loaded, because components read the flag as they are created.
    _ads_manager::deviceRamCapability = phone.capablePhone;
}

// The flag is static and outlives the fixture, so it is put back for the next test.
PowerUpFixture::~PowerUpFixture() { _ads_manager::deviceRamCapability = true; }

void PowerUpFixture::StartStandingRun() {
    LoadGame();
    StartRun();
    // The speed increase is switched off as well, or the zero set next would not last.
    controller().canIncreaseGameSpeed = false;
    GameController::GameSpeed = 0.0f;
    Step();
}

void PowerUpFixture::RunOn(float speed) { GameController::GameSpeed = speed; }

std::vector<Coins*> PowerUpFixture::CoinsAhead(float beyond) {
    // With the runner at z 100 and `beyond` 20, coins from z 120 on count.
    const float from = runner().transform().Position().z + beyond;
    std::vector<Coins*> all;
    for (const Ref<GameObject>& patch : generator().activeEnvironments) {
        if (patch) patch->GetComponentsInChildren(all);
    }
    // The tutorial run's one patch is laid outside the endless track's list.
    if (all.empty() && generator().latestEnvironment) generator().latestEnvironment->GetComponentsInChildren(all);
    std::vector<Coins*> ahead;
    for (Coins* coin : all) {
        if (coin->transform().Position().z >= from && !coin->Collected()) ahead.push_back(coin);
    }
    std::sort(ahead.begin(), ahead.end(),
              [](const Coins* a, const Coins* b) { return a->transform().Position().z < b->transform().Position().z; });
    return ahead;
}

void PowerUpFixture::PutAtRunner(GameObject& object, glm::vec3 offset) {
    object.transform.SetPosition(runner().transform().Position() + offset);
}

GameObject& PowerUpFixture::PickupAt(Pickup::Kind kind, glm::vec3 offset) {
    const GameObject* made = nullptr;
    for (const Ref<GameObject>& prefab : manager().powerUpPrefabs) {
        if (prefab && prefab->GetComponent<Pickup>()->FirstKind() == kind) made = prefab.Get();
    }
    EXPECT_NE(made, nullptr) << Pickup::KindName(kind);
    GameObject& pickup = *driver.engine().Instantiate(*made);
    // Moved before any frame runs, so the pickup is never stepped at its template's position.
    PutAtRunner(pickup, offset);
    return pickup;
}

void PowerUpFixture::TakePickup(Pickup::Kind kind) {
    // A Ref tests false once its object is gone, so the wait can look at a pickup that has already
    // been destroyed.
    Ref<GameObject> pickup = &PickupAt(kind);
    EXPECT_TRUE(RunUntil([&] { return !pickup || pickup->IsDying(); }, 1.0)) << Pickup::KindName(kind);
}

}  // namespace lr::test
