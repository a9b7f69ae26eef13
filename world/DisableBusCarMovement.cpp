/*
 * Starts the referenced vehicle when a collider tagged Player enters; other colliders or an unset
 * reference change nothing.
 */
#include "world/DisableBusCarMovement.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"
#include "world/BusCarMovementDynamic.h"

namespace lr {

void DisableBusCarMovement::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    if (vehicleMovemntScript) vehicleMovemntScript->SetEnabled(true);
}

}  // namespace lr
