#pragma once
// The companion trigger of a pickup, on a child of it across the track just past it: the runner crossing it has
// passed the pickup without taking it, which then leaves the track and lets the next placement's countdown run.

#include "platform/core/Component.h"

namespace lr {

class DestroyPowerUpIfNotPicked : public Component {
public:
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace lr
