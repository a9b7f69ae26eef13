// A post: an eight-sided column and, with the quality's small detail, an arm over the nearest lane that carries
// the overhead wire. A Renderable of this look is the column's box.
#include <glm/gtc/matrix_transform.hpp>

#include "art/Looks.h"
#include "platform/render/Renderable.h"
#include "platform/render/SceneDrawList.h"

namespace lr {

void RegisterPoleLook(RenderRegistry& registry) {
    const MeshId column = registry.AddMesh(
        "pole", [](MeshWriter& w) { w.Cylinder(1, glm::vec3(0.0f), 0.5f, -0.5f, 0.5f, 8, TintedColor()); });
    const MeshId box = BoxMesh(registry);
    registry.AddLook("pole", [column, box](const LookFrame& f, SceneDrawList& out) {
        const Renderable& r = f.renderable;
        out.Add(column, glm::scale(f.world, r.size), r.color, r.opacity);
        if (!out.Quality().detail) return;
        const glm::vec3 top(f.world * glm::vec4(0.0f, r.size.y * 0.5f, 0.0f, 1.0f));
        const float inward = top.x > 0.0f ? -1.0f : 1.0f;
        glm::mat4 arm = glm::translate(glm::mat4(1.0f), top + glm::vec3(inward * 1.4f, -0.25f, 0.0f));
        arm = glm::scale(arm, {2.8f, 0.14f, 0.14f});
        out.Add(box, arm, r.color * 0.85f, r.opacity);
    });
}

}  // namespace lr
