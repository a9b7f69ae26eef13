#include "world/DisableBusCarMovement.h"

#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "world/BusCarMovementDynamic.h"

namespace lr {

void DisableBusCarMovement::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    if (vehicleMovemntScript) vehicleMovemntScript->SetEnabled(true);
}

}  // namespace lr
