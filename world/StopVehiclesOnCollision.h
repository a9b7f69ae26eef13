#pragma once
// The front volume of a moving vehicle: a trigger collider on a child of the vehicle, ahead of it, that stops the
// vehicle as soon as it reaches an obstacle, a train or a ramp, and keeps it stopped while it still touches one,
// so a vehicle started against an obstacle is switched off again at the next physics step.

#include "platform/core/Component.h"

namespace lr {

class BusCarMovementDynamic;

class StopVehiclesOnCollision : public Component {
public:
    Ref<BusCarMovementDynamic> vehicleMovemntScript;  // the vehicle's movement, switched off

    // Whether an object of this tag blocks a vehicle.
    static bool Blocks(const GameObject& object);

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;

private:
    void StopAt(const Collider& other);
};

}  // namespace lr
