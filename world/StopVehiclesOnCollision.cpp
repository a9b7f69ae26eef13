/*
 * Switches a vehicle's movement off while its front volume meets a collider with a blocking tag;
 * entering and staying share StopAt.
 */
#include "world/StopVehiclesOnCollision.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"
#include "world/BusCarMovementDynamic.h"

namespace lr {

// TagOf gives bushes a tag that is not listed here, so they do not stop a vehicle.
bool StopVehiclesOnCollision::Blocks(const GameObject& object) {
    return object.CompareTag("Obstacles") || object.CompareTag("Train") || object.CompareTag("MovingTrain") ||
           object.CompareTag("Ramp");
}

void StopVehiclesOnCollision::OnTriggerEnter(Collider& other) { StopAt(other); }

void StopVehiclesOnCollision::OnTriggerStay(Collider& other) { StopAt(other); }

void StopVehiclesOnCollision::StopAt(const Collider& other) {
    if (Blocks(other.gameObject()) && vehicleMovemntScript) vehicleMovemntScript->SetEnabled(false);
}

}  // namespace lr
