#pragma once
// Switches the guard's look: solid while it is close behind the runner, see-through while it has dropped back, so
// a far guard never hides the track. The body and the two shoes change together.

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/Renderable.h"

namespace lr {

class ChangeGuardMaterial final : public Component {
public:
    RenderMaterial transparentMaterial;
    RenderMaterial normalMaterial;
    Ref<Renderable> FollowerRenderer;  // the guard's body
    Ref<Renderable> shoes1;
    Ref<Renderable> shoes2;
    Ref<GameObject> headStars;  // the effect over the runner's head, hidden when the guard drops back

    void OnFirstFrame() override;
    // true: the normal (solid) material on the body and both shoes; false: the see-through one on all three.
    void ChangeMaterial(bool isNormalMaterial);
};

}  // namespace lr
