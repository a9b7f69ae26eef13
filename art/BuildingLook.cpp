// A city block: walls with a grid of windows, some lit, a ledge around the roof and a small plant room on it. A
// Renderable of this look is its box (full edge lengths around the object's origin), the walls in its colour.
#include "art/Looks.h"

namespace lr {

void RegisterBuildingLook(RenderRegistry& registry) {
    const MeshId mesh = registry.AddMesh("building", [](MeshWriter& w) {
        const glm::vec4 roof = FixedColor(0.30f, 0.30f, 0.33f);
        w.Box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, TintedColor(), Surface::BuildingWindows, &roof);
        const glm::vec4 ledge = TintedColor(0.75f);
        w.Box({-0.52f, 0.48f, -0.51f}, {0.52f, 0.5f, 0.51f}, ledge, Surface::Plain, &roof);
        w.Box({-0.2f, 0.5f, -0.15f}, {0.15f, 0.53f, 0.2f}, FixedColor(0.5f, 0.5f, 0.52f));
    });
    registry.AddLook("building", PlainLook(mesh));
}

}  // namespace lr
