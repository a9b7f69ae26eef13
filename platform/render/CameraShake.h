#pragma once
// The camera-shake effect: displaces the camera on its own object by a random offset that fades out over the
// duration. Sits on the camera's object; the offset is applied at render time, so it never fights the code that
// moves the camera.

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace lr {

class CameraShake final : public Component {
public:
    // A player's setting may turn shaking off: Shake then does nothing.
    bool allowed = true;

    // Shakes by up to `amount` world units for `duration` seconds of game time; a new shake replaces a running one.
    // Logged as a `shake` event.
    void Shake(float amount, float duration);
    bool IsShaking() const { return shaking; }
    // Number of shakes started, for tests and the run report.
    int ShakeCount() const { return shakes; }

    void OnDeactivate() override;

private:
    Routine Run(float amount, float duration);
    uint32_t routine = 0;
    bool shaking = false;
    int shakes = 0;
};

}  // namespace lr
