#include "platform/render/CameraShake.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/core/EventLog.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/render/Camera.h"

namespace lr {

void CameraShake::Shake(float amount, float duration) {
    if (!allowed) return;
    EventLog::Emit("shake", {{"amount", amount}, {"duration", duration}});
    StopRoutine(routine);
    ++shakes;
    routine = StartRoutine(Run(amount, duration));
}

void CameraShake::OnDeactivate() {
    // Deactivation stops the routine mid-shake; the camera must not stay displaced.
    if (Camera* camera = gameObject().GetComponent<Camera>()) camera->shakeOffset = glm::vec3(0.0f);
    shaking = false;
}

Routine CameraShake::Run(float amount, float duration) {
    Camera* camera = gameObject().GetComponent<Camera>();
    shaking = true;
    const double start = Time::Now();
    for (;;) {
        const float elapsed = static_cast<float>(Time::Now() - start);
        if (elapsed >= duration) break;
        // Linear fade, so even a two-frame shake reads as a jolt rather than a jump.
        const float strength = amount * (1.0f - elapsed / duration);
        const float angle = Random::Range(0.0f, glm::two_pi<float>());
        if (camera) camera->shakeOffset = glm::vec3(std::cos(angle), std::sin(angle), 0.0f) * strength;
        co_await NextFrame{};
    }
    if (camera) camera->shakeOffset = glm::vec3(0.0f);
    shaking = false;
}

}  // namespace lr
