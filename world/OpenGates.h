#pragma once
// A gate on a track patch: a trigger volume that swings the gate when the runner enters it. A gate that opens all
// the way (isOpen) has its animator switched on and plays to the end; any other gate plays its animation for
// 1 s and then freezes where it stands, half open.

#include <string>

#include "platform/core/Component.h"

namespace lr {

class Animator;

class OpenGates : public Component {
public:
    Ref<Animator> gateAnimator;  // the gate's animation controller
    bool isOpen = false;         // the gate opens all the way
    std::string animationName;   // the state played when the runner enters

    // Disables gateAnimator, which stops the gate's animation where it stands; scheduled by name.
    void CloseGate();

    const NamedCalls& Calls() const override;
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace lr
