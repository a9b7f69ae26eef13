// Trains and buses: a painted body with a band of windows, a dark skirt, a pale roof and a glass front with lamps
// toward -z, where the runner meets it. A Renderable of these looks is the vehicle's box, the body in its colour.
#include "art/Looks.h"

namespace lr {
namespace {

void BuildVehicle(MeshWriter& w, float skirtTop, float roofStart, float roofInset, bool wheels) {
    const glm::vec4 dark = FixedColor(0.12f, 0.12f, 0.14f);
    const glm::vec4 roof = FixedColor(0.78f, 0.8f, 0.82f);
    const glm::vec4 glass = FixedColor(0.10f, 0.16f, 0.24f);
    const glm::vec4 light = FixedColor(1.0f, 0.93f, 0.6f);
    const glm::vec3 inside(0.0f);
    w.Box({-0.46f, -0.5f, -0.49f}, {0.46f, skirtTop, 0.49f}, dark);
    w.Box({-0.5f, skirtTop, -0.5f}, {0.5f, roofStart, 0.5f}, TintedColor(), Surface::VehicleWindows);
    // The roof: chamfered edges up to a narrower top.
    const float r = roofInset;
    w.Face({{-0.5f, roofStart, -0.5f}, {-0.5f + r, 0.5f, -0.5f}, {-0.5f + r, 0.5f, 0.5f}, {-0.5f, roofStart, 0.5f}},
           inside, roof);
    w.Face({{0.5f, roofStart, -0.5f}, {0.5f - r, 0.5f, -0.5f}, {0.5f - r, 0.5f, 0.5f}, {0.5f, roofStart, 0.5f}}, inside,
           roof);
    w.Face({{-0.5f + r, 0.5f, -0.5f}, {0.5f - r, 0.5f, -0.5f}, {0.5f - r, 0.5f, 0.5f}, {-0.5f + r, 0.5f, 0.5f}}, inside,
           roof, Surface::Shiny);
    for (float z : {-0.5f, 0.5f}) {
        w.Face({{-0.5f, roofStart, z}, {-0.5f + r, 0.5f, z}, {0.5f - r, 0.5f, z}, {0.5f, roofStart, z}}, inside,
               TintedColor(0.9f));
    }
    // The front, toward -z where the runner meets it: windscreen and two lamps, proud of the body.
    const float front = -0.5f - 0.004f;
    const float glassLo = skirtTop + (roofStart - skirtTop) * 0.45f;
    w.Face({{-0.38f, glassLo, front},
            {0.38f, glassLo, front},
            {0.38f, roofStart - 0.03f, front},
            {-0.38f, roofStart - 0.03f, front}},
           {0.0f, 0.0f, 0.0f}, glass, Surface::Shiny);
    for (float x : {-0.3f, 0.3f}) {
        const float lampLo = skirtTop + 0.03f;
        w.Face({{x - 0.08f, lampLo, front},
                {x + 0.08f, lampLo, front},
                {x + 0.08f, lampLo + 0.07f, front},
                {x - 0.08f, lampLo + 0.07f, front}},
               {0.0f, 0.0f, 0.0f}, light, Surface::Glow);
    }
    // The back's windscreen too, for a vehicle seen from behind.
    const float back = 0.5f + 0.004f;
    w.Face({{-0.38f, glassLo, back},
            {0.38f, glassLo, back},
            {0.38f, roofStart - 0.03f, back},
            {-0.38f, roofStart - 0.03f, back}},
           {0.0f, 0.0f, 0.0f}, glass);
    if (wheels) {
        const glm::vec4 rubber = FixedColor(0.06f, 0.06f, 0.07f);
        const glm::vec4 hub = FixedColor(0.6f, 0.6f, 0.62f);
        for (float z : {-0.3f, 0.32f}) {
            for (float side : {-1.0f, 1.0f}) {
                w.Cylinder(0, {side * 0.47f, -0.36f, z}, 0.14f, -0.04f, 0.04f, 10, rubber, Surface::Plain, &hub);
            }
        }
    }
}

}  // namespace

void RegisterVehicleLooks(RenderRegistry& registry) {
    const MeshId train = registry.AddMesh("train", [](MeshWriter& w) { BuildVehicle(w, -0.36f, 0.38f, 0.1f, false); });
    const MeshId bus = registry.AddMesh("bus", [](MeshWriter& w) { BuildVehicle(w, -0.3f, 0.4f, 0.05f, true); });
    registry.AddLook("train", PlainLook(train));
    registry.AddLook("movingTrain", PlainLook(train));
    registry.AddLook("bus", PlainLook(bus));
}

}  // namespace lr
