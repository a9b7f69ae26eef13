#pragma once
// Switches the guard's look between close behind the runner and dropped back a few steps, so a guard that has
// dropped back never hides the runner: the body and the two shoes change material and variant together.

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/Renderable.h"

namespace lr {

class ChangeGuardMaterial final : public Component {
public:
    RenderMaterial transparentMaterial;
    RenderMaterial normalMaterial;
    // Variant bits set on the body and the shoes while the guard has dropped back (the look says what they draw).
    uint8_t transparentVariant = 0;
    Ref<Renderable> FollowerRenderer;  // the guard's body
    Ref<Renderable> shoes1;
    Ref<Renderable> shoes2;
    Ref<GameObject> headStars;  // the effect over the runner's head, hidden when the guard drops back

    void OnFirstFrame() override;
    // true: the normal material on the body and both shoes; false: the dropped-back one and its variant bits on all
    // three.
    void ChangeMaterial(bool isNormalMaterial);
};

}  // namespace lr
