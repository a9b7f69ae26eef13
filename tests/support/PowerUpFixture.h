#pragma once
// The fixture of the coin and power-up scenarios: the real game scene from the shipped content, a run started on the
// opening patch, helpers to put a real coin or pickup where the runner meets it, and the phone's class (a capable
// phone unless told otherwise: the flag is the ad manager's, read by every component at creation).

#include <vector>

#include "pickups/Coins.h"
#include "pickups/Pickup.h"
#include "pickups/PowerUpsManager.h"
#include "support/RunFixture.h"
#include "world/EnvironmentGenerator.h"

namespace lr::test {

struct PowerUpOptions {
    uint32_t seed = 1;
    bool capablePhone = true;
    bool tutorialPlayed = true;
};

class PowerUpFixture : public RunFixture {
protected:
    explicit PowerUpFixture(PowerUpOptions phone = {});
    ~PowerUpFixture() override;

    // Starts a run and stops the runner where it stands, on the opening patch (no obstacles there), so coins and
    // pickups can be put exactly where it is.
    void StartStandingRun();
    // Lets it run again at the normal speed.
    void RunOn(float speed = 7.0f);

    PowerUpsManager& manager() { return *PowerUpsManager::ins; }
    EnvironmentGenerator& generator() { return *EnvironmentGenerator::ins; }

    // The coins of the laid patches that are shown and not collected, nearest first beyond `beyond` units ahead of
    // the runner.
    std::vector<Coins*> CoinsAhead(float beyond = 20.0f);
    // Moves an object to the runner's position plus `offset`.
    void PutAtRunner(GameObject& object, glm::vec3 offset = {0.0f, 0.8f, 0.0f});
    // A pickup of the kind, made from the manager's template, lying `offset` from the runner.
    GameObject& PickupAt(Pickup::Kind kind, glm::vec3 offset = {0.0f, 1.0f, 0.0f});
    // Puts a pickup of the kind at the runner and runs until it has been taken.
    void TakePickup(Pickup::Kind kind);

    PowerUpOptions powerUpOptions;
};

}  // namespace lr::test
