#pragma once
// A moving vehicle of a track patch (a bus or a car): while this component is enabled the vehicle drives at a fixed
// velocity along its own axes; disabling it stops the vehicle where it stands. The start trigger of the patch
// enables it (DisableBusCarMovement); its front volume (StopVehiclesOnCollision), a solid hit by the runner or the
// end of its driving time disable it; the patch's recycle puts it back and disables it (ObstacleManager).
//
// A vehicle carries a kinematic RigidBody on its root, with its solid box collider and, on a child, its front
// trigger volume: it is moved through its transform and must still meet the static obstacles of the track, and
// trigger events need a body on one side. Its movement component normally starts disabled in the scene.
//
// Units: world units and seconds of game time.

#include "platform/core/Component.h"

namespace lr {

class BusCarMovementDynamic : public Component {
public:
    Ref<BusCarMovementDynamic> vehicleMovemntScript;  // the movement switched off on a stop, normally this one
    int x = 0;                                        // velocity along the vehicle's own x axis, units per second
    int y = 0;                                        // along its own y axis
    int z = 0;                                        // along its own z axis (forward)
    bool isTimeBasedStop = false;                     // drives for a limited time only
    float timeToDisable = 0.0f;                       // driving time left of a time-limited vehicle, seconds
    bool onceForDisabling = false;                    // the delayed switch-off has been scheduled
    bool shouldStopOnHit = false;                     // when false, a solid contact with the runner stops it

    // Switches vehicleMovemntScript off; scheduled by name 2.7 s after a time-limited vehicle ran out of time.
    void DisbaleScript();

    const NamedCalls& Calls() const override;
    void OnFirstFrame() override;
    void OnLateFrame() override;
    void OnContactBegin(const Contact& contact) override;

private:
    void SwitchOff();
};

}  // namespace lr
