// A coin: a shiny disc with a raised face, standing across the track; far off, a coarser disc. A Renderable of this
// look is x the diameter (y the same), z the thickness, centred on the object's origin.
#include <glm/gtc/matrix_transform.hpp>

#include "art/Looks.h"
#include "platform/render/Renderable.h"
#include "platform/render/SceneDrawList.h"

namespace lr {
namespace {

// Coins farther from the camera than this are drawn with the far mesh.
constexpr float kCoinDetailDistance = 35.0f;

}  // namespace

void RegisterCoinLook(RenderRegistry& registry) {
    const MeshId near = registry.AddMesh("coin", [](MeshWriter& w) {
        const glm::vec4 rim = TintedColor(0.85f);
        const glm::vec4 tinted = TintedColor();
        w.Cylinder(2, glm::vec3(0.0f), 0.5f, -0.5f, 0.5f, 14, rim, Surface::Shiny, &tinted);
        const glm::vec4 face = TintedColor(1.15f);
        w.Cylinder(2, glm::vec3(0.0f), 0.3f, -0.62f, 0.62f, 10, face, Surface::Shiny);
    });
    // A row of coins runs far ahead, so most coins on screen are small: there the rim's facets and the raised face
    // are below a pixel, and a coarser disc with the face's colour keeps the look for a third of the triangles.
    const MeshId far = registry.AddMesh("coinFar", [](MeshWriter& w) {
        const glm::vec4 rim = TintedColor(0.85f);
        const glm::vec4 face = TintedColor(1.15f);
        w.Cylinder(2, glm::vec3(0.0f), 0.5f, -0.5f, 0.5f, 8, rim, Surface::Shiny, &face);
    });
    registry.AddLook("coin", [near, far](const LookFrame& f, SceneDrawList& out) {
        const Renderable& r = f.renderable;
        out.Add(glm::length(f.toward) > kCoinDetailDistance ? far : near, glm::scale(f.world, r.size), r.color,
                r.opacity);
    });
}

}  // namespace lr
