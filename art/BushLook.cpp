// A hedge: five rough balls of leaves in the Renderable's colour on a bed of earth. A Renderable of this look is
// its box.
#include "art/Looks.h"

namespace lr {

void RegisterBushLook(RenderRegistry& registry) {
    const MeshId mesh = registry.AddMesh("bush", [](MeshWriter& w) {
        const glm::vec3 blobs[] = {{-0.28f, -0.05f, 0.0f},
                                   {0.0f, 0.05f, 0.05f},
                                   {0.28f, -0.08f, -0.05f},
                                   {-0.1f, -0.15f, -0.2f},
                                   {0.15f, -0.12f, 0.22f}};
        const float shades[] = {0.9f, 1.1f, 0.95f, 0.8f, 1.0f};
        for (size_t i = 0; i < 5; ++i) w.Ball(blobs[i], {0.26f, 0.45f, 0.34f}, TintedColor(shades[i]));
        w.Box({-0.45f, -0.5f, -0.35f}, {0.45f, -0.35f, 0.35f}, FixedColor(0.42f, 0.3f, 0.2f));
    });
    registry.AddLook("bush", PlainLook(mesh));
}

}  // namespace lr
