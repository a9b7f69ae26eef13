#pragma once
// A prop that plays an animation once when the runner enters its trigger volume: the animator is switched on and
// plays its state, and 0.3 s later it is left on or switched off again as isAnimationStart says.

#include <string>

#include "platform/core/Component.h"

namespace lr {

class Animator;

class EnableDisableAnimator : public Component {
public:
    Ref<Animator> refferenceAnimator;  // the prop's animation controller
    bool isAnimationStart = false;     // the animator stays enabled once the animation has started
    std::string animationName;         // the state played when the runner enters

    // Sets the animator's enabled state to isAnimationStart; scheduled by name.
    void ResetAnimator();

    const NamedCalls& Calls() const override;
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace lr
