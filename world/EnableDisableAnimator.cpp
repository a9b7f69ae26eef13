/*
 * Switches a prop's animator on and plays its state when the runner enters, then schedules by name
 * the call that settles whether the animator stays enabled.
 */
#include "world/EnableDisableAnimator.h"

#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"

namespace lr {
namespace {

// Long enough for the animation to have started, seconds.
constexpr float kResetDelay = 0.3f;

}  // namespace

const NamedCalls& EnableDisableAnimator::Calls() const {
    static const NamedCalls calls = NamedCalls::Of<EnableDisableAnimator>({
        {"ResetAnimator", &EnableDisableAnimator::ResetAnimator},
    });
    return calls;
}

void EnableDisableAnimator::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    if (refferenceAnimator) {
        refferenceAnimator->SetEnabled(true);
        refferenceAnimator->Play(animationName);
    }
    // The name must match the key in Calls(). With isAnimationStart false, the animator runs for
    // 0.3 s and is then disabled.
    Invoke("ResetAnimator", kResetDelay);
}

void EnableDisableAnimator::ResetAnimator() {
    if (refferenceAnimator) refferenceAnimator->SetEnabled(isAnimationStart);
}

}  // namespace lr
