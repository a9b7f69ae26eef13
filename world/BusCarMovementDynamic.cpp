#include "world/BusCarMovementDynamic.h"

#include <glm/glm.hpp>

#include "game/GameController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics.h"
#include "runner/Character.h"

namespace lr {
namespace {

// A vehicle that has run out of driving time stands this long before its movement is switched off.
constexpr float kSwitchOffDelay = 2.7f;

bool RunHalted() {
    const GameController* controller = GameController::manager;
    if (controller && (controller->isPaused || controller->isDied || controller->isGameEnd)) return true;
    return Character::main && Character::main->Dead;
}

}  // namespace

const NamedCalls& BusCarMovementDynamic::Calls() const {
    static const NamedCalls calls = NamedCalls::Of<BusCarMovementDynamic>({
        {"DisbaleScript", &BusCarMovementDynamic::DisbaleScript},
    });
    return calls;
}

void BusCarMovementDynamic::OnFirstFrame() { onceForDisabling = false; }

void BusCarMovementDynamic::OnLateFrame() {
    if (RunHalted()) return;
    const float dt = Time::Delta();
    if (isTimeBasedStop) {
        if (timeToDisable <= 0.0f) {
            if (!onceForDisabling) {
                onceForDisabling = true;
                Invoke("DisbaleScript", kSwitchOffDelay);
            }
            return;
        }
        timeToDisable -= dt;
    }
    // Along the vehicle's own axes, unscaled: a bus turned round drives the other way at the same speed.
    const glm::vec3 velocity{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    Transform& own = transform();
    own.Translate(own.Rotation() * (velocity * dt));
}

void BusCarMovementDynamic::OnContactBegin(const Contact& contact) {
    if (shouldStopOnHit || !contact.other) return;
    if (contact.other->gameObject().CompareTag("Player")) SwitchOff();
}

void BusCarMovementDynamic::DisbaleScript() { SwitchOff(); }

void BusCarMovementDynamic::SwitchOff() {
    if (vehicleMovemntScript) vehicleMovemntScript->SetEnabled(false);
}

}  // namespace lr
