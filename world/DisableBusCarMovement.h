#pragma once
// The start trigger of a moving vehicle: a trigger volume on the track patch that sets the vehicle driving when
// the runner crosses it.

#include "platform/core/Component.h"

namespace lr {

class BusCarMovementDynamic;

class DisableBusCarMovement : public Component {
public:
    Ref<BusCarMovementDynamic> vehicleMovemntScript;  // the vehicle's movement, switched on

    void OnTriggerEnter(Collider& other) override;
};

}  // namespace lr
