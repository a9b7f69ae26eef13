#include "world/OpenGates.h"

#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"

namespace lr {
namespace {

// How long a gate that does not open all the way swings before it freezes, seconds.
constexpr float kSwingTime = 1.0f;

}  // namespace

const NamedCalls& OpenGates::Calls() const {
    static const NamedCalls calls = NamedCalls::Of<OpenGates>({
        {"CloseGate", &OpenGates::CloseGate},
    });
    return calls;
}

void OpenGates::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    if (isOpen) {
        if (gateAnimator) gateAnimator->SetEnabled(true);
    } else {
        Invoke("CloseGate", kSwingTime);
    }
    if (gateAnimator) gateAnimator->Play(animationName);
}

void OpenGates::CloseGate() {
    if (gateAnimator) gateAnimator->SetEnabled(false);
}

}  // namespace lr
