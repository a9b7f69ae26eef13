/*
 * Crossing this trigger clears the manager's two placement flags, even when the trigger has no
 * parent, then hands the parent to RemovePickup as the missed pickup, or destroys it when there is
 * no manager.
 */
#include "pickups/DestroyPowerUpIfNotPicked.h"

#include "pickups/PowerUpsManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"

namespace lr {

void DestroyPowerUpIfNotPicked::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    GameObject* pickup = gameObject().Parent();
    PowerUpsManager* manager = PowerUpsManager::ins;
    if (manager) {
        manager->ifPowerUpActivated = false;
        manager->isPowerupPresentInEnv = false;
    }
    if (!pickup) return;
    if (manager) {
        manager->RemovePickup(*pickup);
    } else {
        pickup->engine().Destroy(pickup);
    }
}

}  // namespace lr
