// A power-up: a shiny crate in the Renderable's colour with pale edges, inside a glowing ring that reads from far
// down the track, turning and bobbing in place on game time (so it stands still in a pause and a seeded run looks
// the same). A Renderable of this look: x the size of the crate, centred on the object's origin.
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "art/Looks.h"
#include "platform/render/Renderable.h"
#include "platform/render/SceneDrawList.h"

namespace lr {

void RegisterPickupLook(RenderRegistry& registry) {
    const MeshId crate = registry.AddMesh("pickup", [](MeshWriter& w) {
        w.Box(glm::vec3(-0.34f), glm::vec3(0.34f), TintedColor(), Surface::Shiny);
        const glm::vec4 edge = FixedColor(0.96f, 0.96f, 0.9f);
        for (float y : {-0.36f, 0.3f}) w.Box({-0.37f, y, -0.37f}, {0.37f, y + 0.06f, 0.37f}, edge);
        constexpr int kSides = 12;
        const float step = glm::two_pi<float>() / kSides;
        const glm::vec4 glow = FixedColor(1.0f, 0.95f, 0.6f);
        for (int i = 0; i < kSides; ++i) {
            const float a = step * (static_cast<float>(i) + 0.5f);
            const glm::vec3 at(std::cos(a) * 0.5f, 0.0f, std::sin(a) * 0.5f);
            w.Box(at - glm::vec3(0.07f), at + glm::vec3(0.07f), glow, Surface::Glow);
        }
    });
    registry.AddLook("pickup", [crate](const LookFrame& f, SceneDrawList& out) {
        const Renderable& r = f.renderable;
        const float t = out.Time();
        glm::mat4 placed = glm::translate(f.world, {0.0f, 0.12f * std::sin(t * 3.0f), 0.0f});
        placed = glm::rotate(placed, t * 2.2f, glm::vec3(0.0f, 1.0f, 0.0f));
        out.Add(crate, glm::scale(placed, glm::vec3(r.size.x)), r.color, r.opacity);
    });
}

}  // namespace lr
