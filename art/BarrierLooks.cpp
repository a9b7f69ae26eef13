// Barriers with warning stripes in the Renderable's colour: a low one to jump, on posts and feet, and a high one
// hanging a board-height above the track to roll under. A Renderable of these looks is the board's box; the high
// barrier's posts reach the ground one box-height below it.
#include "art/Looks.h"

namespace lr {

void RegisterBarrierLooks(RenderRegistry& registry) {
    const MeshId low = registry.AddMesh("lowBarrier", [](MeshWriter& w) {
        const glm::vec4 post = FixedColor(0.25f, 0.25f, 0.28f);
        for (float x : {-0.42f, 0.42f}) w.Box({x - 0.03f, -0.5f, -0.3f}, {x + 0.03f, 0.2f, 0.3f}, post);
        w.Box({-0.5f, 0.0f, -0.18f}, {0.5f, 0.5f, 0.18f}, TintedColor(), Surface::Stripes);
        // Feet so it stands.
        for (float x : {-0.42f, 0.42f}) w.Box({x - 0.06f, -0.5f, -0.5f}, {x + 0.06f, -0.42f, 0.5f}, post);
    });
    const MeshId high = registry.AddMesh("highBarrier", [](MeshWriter& w) {
        // Unit space of the hanging board (y -0.5..0.5); its posts reach the ground 1 unit below.
        const glm::vec4 post = FixedColor(0.3f, 0.3f, 0.33f);
        w.Box({-0.46f, -0.5f, -0.15f}, {0.46f, 0.5f, 0.15f}, TintedColor(), Surface::Stripes);
        for (float x : {-0.49f, 0.49f}) w.Box({x - 0.025f, -1.5f, -0.3f}, {x + 0.025f, 0.6f, 0.3f}, post);
        w.Box({-0.52f, 0.5f, -0.25f}, {0.52f, 0.62f, 0.25f}, post);
    });
    registry.AddLook("lowBarrier", PlainLook(low));
    registry.AddLook("highBarrier", PlainLook(high));
}

}  // namespace lr
