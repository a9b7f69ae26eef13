// The runner's blob shadow: a flat disc on the ground, drawn when the quality has blob shadows. A Renderable of this
// look is x the disc's diameter, at the object's origin.
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "art/Looks.h"
#include "platform/render/Renderable.h"
#include "platform/render/SceneDrawList.h"

namespace lr {

void RegisterShadowLook(RenderRegistry& registry) {
    const MeshId disc = registry.AddMesh("disc", [](MeshWriter& w) {
        // Flat on y = 0, diameter 1.
        constexpr int kSides = 16;
        const float step = glm::two_pi<float>() / kSides;
        for (int i = 0; i < kSides; ++i) {
            const float a0 = step * static_cast<float>(i);
            w.Face({{0.0f, 0.0f, 0.0f},
                    {std::cos(a0) * 0.5f, 0.0f, std::sin(a0) * 0.5f},
                    {std::cos(a0 + step) * 0.5f, 0.0f, std::sin(a0 + step) * 0.5f}},
                   {0.0f, -1.0f, 0.0f}, TintedColor());
        }
    });
    registry.AddLook("shadow", [disc](const LookFrame& f, SceneDrawList& out) {
        if (!out.Quality().blobShadows) return;
        const Renderable& r = f.renderable;
        out.Add(disc, glm::scale(f.world, {r.size.x, 1.0f, r.size.x}), r.color, r.opacity);
    });
}

}  // namespace lr
