// A bridge over the track: a deck with railings on both sides and, with the quality's small detail, piers from
// the deck down to the street. A Renderable of this look is the deck's box.
#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "art/Looks.h"
#include "platform/render/Renderable.h"
#include "platform/render/SceneDrawList.h"

namespace lr {

void RegisterBridgeLook(RenderRegistry& registry) {
    const MeshId deck = registry.AddMesh("bridge", [](MeshWriter& w) {
        w.Box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, TintedColor());
        const glm::vec4 rail = TintedColor(0.7f);
        for (float side : {-1.0f, 1.0f}) {
            w.Box({side * 0.5f - 0.015f, 0.5f, -0.5f}, {side * 0.5f + 0.015f, 1.3f, 0.5f}, rail);
        }
    });
    const MeshId box = BoxMesh(registry);
    registry.AddLook("bridge", [deck, box](const LookFrame& f, SceneDrawList& out) {
        const Renderable& r = f.renderable;
        out.Add(deck, glm::scale(f.world, r.size), r.color, r.opacity);
        if (!out.Quality().detail || f.center.y <= 1.0f) return;
        // Piers from the deck down to the street on both sides of the track.
        const float deckBottom = f.center.y - f.extent.y * 0.5f;
        for (float side : {-1.0f, 1.0f}) {
            const glm::vec3 at(f.center.x + side * (f.extent.x * 0.5f - 0.8f), deckBottom * 0.5f, f.center.z);
            glm::mat4 pier = glm::translate(glm::mat4(1.0f), at);
            pier = glm::scale(pier, {1.2f, deckBottom, std::min(f.extent.z * 0.6f, 2.0f)});
            out.Add(box, pier, r.color * 0.8f, r.opacity);
        }
    });
}

}  // namespace lr
