// The plain shapes every piece may use: the unit cube.
#include <glm/gtc/matrix_transform.hpp>

#include "art/Looks.h"
#include "platform/render/Renderable.h"
#include "platform/render/SceneDrawList.h"

namespace lr {

// The mesh must fill the unit cube about the origin, so that scaling by the Renderable's size
// makes it fill that box.
LookDrawer PlainLook(MeshId mesh) {
    return [mesh](const LookFrame& f, SceneDrawList& out) {
        const Renderable& r = f.renderable;
        out.Add(mesh, glm::scale(f.world, r.size), r.color, r.opacity);
    };
}

// Looks the mesh up by name, so RegisterShapes has to run before any look that captures this id.
MeshId BoxMesh(const RenderRegistry& registry) { return registry.FindMesh("box"); }

void RegisterShapes(RenderRegistry& registry) {
    registry.AddMesh("box", [](MeshWriter& w) { w.Box(glm::vec3(-0.5f), glm::vec3(0.5f), TintedColor()); });
}

}  // namespace lr
