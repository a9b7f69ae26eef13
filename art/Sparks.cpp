// What the particles of every ParticleEffect are drawn as: small glowing octahedra (diameter 1, scaled by the
// effect's size), turning as they fly so they glint.
#include "art/Looks.h"

namespace lr {

void RegisterSparks(RenderRegistry& registry) {
    const MeshId spark = registry.AddMesh("spark", [](MeshWriter& w) {
        const glm::vec3 px(0.5f, 0, 0), nx(-0.5f, 0, 0), py(0, 0.5f, 0), ny(0, -0.5f, 0), pz(0, 0, 0.5f),
            nz(0, 0, -0.5f);
        const glm::vec3 o(0.0f);
        const glm::vec4 white = TintedColor();
        for (const glm::vec3& y : {py, ny}) {
            w.Face({px, pz, y}, o, white, Surface::Glow);
            w.Face({pz, nx, y}, o, white, Surface::Glow);
            w.Face({nx, nz, y}, o, white, Surface::Glow);
            w.Face({nz, px, y}, o, white, Surface::Glow);
        }
    });
    registry.SetParticleMesh(spark);
}

}  // namespace lr
