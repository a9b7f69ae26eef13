/*
 * Each late frame, the active panels take successive places from `first`; null or hidden ones take
 * none.
 */
#include "ui/StackShown.h"

#include "platform/core/GameObject.h"

namespace lr {

void StackShown::OnLateFrame() {
    float at = 0.0f;
    for (const Ref<UiRect>& panel : panels) {
        if (!panel || !panel->gameObject().ActiveSelf()) continue;
        panel->position = first - glm::vec2(0.0f, at);
        at += spacing;
    }
}

}  // namespace lr
