/*
 * Gives the guard's body its normal material on the first frame, then swaps material and variant
 * bits on request, skipping unset renderers.
 */
#include "chase/ChangeGuardMaterial.h"

#include "platform/core/GameObject.h"

namespace lr {

void ChangeGuardMaterial::OnFirstFrame() {
    if (FollowerRenderer) FollowerRenderer->SetMaterial(normalMaterial);
}

void ChangeGuardMaterial::ChangeMaterial(bool isNormalMaterial) {
    const RenderMaterial& material = isNormalMaterial ? normalMaterial : transparentMaterial;
    for (Renderable* renderer : {FollowerRenderer.Get(), shoes1.Get(), shoes2.Get()}) {
        if (!renderer) continue;
        renderer->SetMaterial(material);
        // Other variant bits survive: with variant 5 and transparentVariant 4, normal gives 1 and
        // dropped back gives 5.
        renderer->variant = static_cast<uint8_t>((renderer->variant & ~transparentVariant) |
                                                 (isNormalMaterial ? 0 : transparentVariant));
    }
    if (!isNormalMaterial && headStars) headStars->SetActive(false);
}

}  // namespace lr
