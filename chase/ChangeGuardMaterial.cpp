#include "chase/ChangeGuardMaterial.h"

#include "platform/core/GameObject.h"

namespace lr {

void ChangeGuardMaterial::OnFirstFrame() {
    if (FollowerRenderer) FollowerRenderer->SetMaterial(normalMaterial);
}

void ChangeGuardMaterial::ChangeMaterial(bool isNormalMaterial) {
    const RenderMaterial& material = isNormalMaterial ? normalMaterial : transparentMaterial;
    for (Renderable* renderer : {FollowerRenderer.Get(), shoes1.Get(), shoes2.Get()}) {
        if (renderer) renderer->SetMaterial(material);
    }
    if (!isNormalMaterial && headStars) headStars->SetActive(false);
}

}  // namespace lr
