// A ramp up onto a train: content places it as the tilted slab the runner climbs (a Renderable of this look is
// that slab's box, pitched about x), and it is drawn as the wedge under the slab, with warning edges along both
// sides of the slope. A slab that does not rise is drawn as a plain box.
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "art/Looks.h"
#include "platform/render/Renderable.h"
#include "platform/render/SceneDrawList.h"

namespace lr {

void RegisterRampLook(RenderRegistry& registry) {
    const MeshId wedge = registry.AddMesh("ramp", [](MeshWriter& w) {
        // A wedge: rises from y 0 at z -0.5 to y 1 at z 0.5.
        const glm::vec3 inside(0.0f, 0.3f, 0.2f);
        const glm::vec4 side = FixedColor(0.45f, 0.45f, 0.5f);
        const glm::vec3 a0(-0.5f, 0.0f, -0.5f), a1(0.5f, 0.0f, -0.5f), b0(-0.5f, 0.0f, 0.5f), b1(0.5f, 0.0f, 0.5f);
        const glm::vec3 c0(-0.5f, 1.0f, 0.5f), c1(0.5f, 1.0f, 0.5f);
        w.Face({a0, a1, c1, c0}, inside, TintedColor());  // the slope
        w.Face({a0, b0, c0}, inside, side);
        w.Face({a1, b1, c1}, inside, side);
        w.Face({b0, b1, c1, c0}, inside, side);
        w.Face({a0, a1, b1, b0}, inside, side);
        // Warning edges along both sides of the slope.
        for (float x : {-0.5f, 0.42f}) {
            const glm::vec3 lift(0.0f, 0.02f, 0.0f);
            w.Face({glm::vec3(x, 0.0f, -0.5f) + lift, glm::vec3(x + 0.08f, 0.0f, -0.5f) + lift,
                    glm::vec3(x + 0.08f, 1.0f, 0.5f) + lift, glm::vec3(x, 1.0f, 0.5f) + lift},
                   glm::vec3(0.0f, -1.0f, 0.0f), FixedColor(0.95f, 0.75f, 0.1f), Surface::Stripes);
        }
    });
    const MeshId box = BoxMesh(registry);
    registry.AddLook("ramp", [wedge, box](const LookFrame& f, SceneDrawList& out) {
        const Renderable& r = f.renderable;
        const glm::mat4& m = f.world;
        const glm::vec3 low(m * glm::vec4(0.0f, r.size.y * 0.5f, -r.size.z * 0.5f, 1.0f));
        const glm::vec3 high(m * glm::vec4(0.0f, r.size.y * 0.5f, r.size.z * 0.5f, 1.0f));
        const float rise = high.y - low.y;
        if (rise > 0.05f) {
            glm::mat4 placed = glm::translate(glm::mat4(1.0f), {f.center.x, low.y, (low.z + high.z) * 0.5f});
            placed = glm::scale(placed, {f.extent.x, rise, std::abs(high.z - low.z)});
            out.Add(wedge, placed, r.color, r.opacity);
        } else {
            out.Add(box, glm::scale(m, r.size), r.color, r.opacity);
        }
    });
}

}  // namespace lr
