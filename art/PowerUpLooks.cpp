// What the runner wears or carries while a power-up runs, and the guard's boots. The props sit on the posed figure of
// the Animator above them (the runner's), so they move with its torso, hands and feet: a prop's object stands at the
// figure's feet (the runner's origin). A Renderable of these looks: y the figure's standing height; the colour
// tints the prop's main part.
//
//   "jetPackProp"      twin tanks on the back, flames under the nozzles
//   "hoverboardProp"   a board under the lower foot, tilting with the body
//   "magnetProp"       a horseshoe magnet in the right hand, poles forward
//   "powerShoe"        a winged sneaker over a foot: variant 0 the left, 1 the right
//   "guardBoot"        the guard's boot over a foot (variant bit 0: the right); nothing while the guard is dropped
//                      back (kGuardDroppedBack), whose outline has feet of its own
//
// The followers of two power-ups, drawn around their effect's object (at the runner's middle), turning on game time:
//
//   "magnetAura"        three small magnets circling the runner; x the circle's radius
//   "doubleCoinsAura"   two coins marked 2 circling above the runner's head; x the circle's radius
#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "art/FigurePose.h"
#include "art/Looks.h"
#include "art/PickupShapes.h"
#include "platform/render/Renderable.h"
#include "platform/render/SceneDrawList.h"

namespace lr {
namespace {

glm::mat4 Scaled(const glm::mat4& m, glm::vec3 by) { return glm::scale(m, by); }

// The figure a prop sits on, posed this frame, and the world matrix of figure space.
struct Posed {
    FigureFrames frames;
    glm::mat4 figure;
};

Posed PoseUnder(const RenderRegistry& registry, const LookFrame& f, FigureStyle style) {
    Posed posed;
    FigureSegments segments;
    PoseFigureOf(registry, f.renderable, style, f.renderable.color, segments, &posed.frames);
    posed.figure = glm::scale(f.world, glm::vec3(f.renderable.size.y));
    return posed;
}

void GuardBoot(MeshWriter& w) {
    // Figure units, centred on the middle of the figure's shoe: a black boot with a shaft in the uniform's shade.
    const glm::vec4 leather = FixedColor(0.07f, 0.07f, 0.08f);
    w.Box({-0.062f, -0.045f, -0.1f}, {0.062f, -0.028f, 0.11f}, FixedColor(0.16f, 0.15f, 0.14f));  // the sole
    w.Box({-0.058f, -0.028f, -0.095f}, {0.058f, 0.035f, 0.105f}, leather, Surface::Shiny);
    w.Box({-0.056f, 0.035f, -0.09f}, {0.056f, 0.1f, 0.01f}, TintedColor(0.6f));                // the shaft
    w.Box({-0.059f, 0.02f, -0.02f}, {0.059f, 0.03f, 0.09f}, FixedColor(0.55f, 0.55f, 0.55f));  // the laces
}

}  // namespace

void RegisterPowerUpLooks(RenderRegistry& registry) {
    const PickupShapes shapes = FindPickupShapes(registry);
    const MeshId boot = registry.AddMesh("guardBoot", GuardBoot);

    registry.AddLook("jetPackProp", [&registry, shapes](const LookFrame& f, SceneDrawList& out) {
        const Posed p = PoseUnder(registry, f, FigureStyle::Runner);
        const glm::mat4 at = p.figure * p.frames.torso * glm::translate(glm::mat4(1.0f), {0.0f, 0.2f, -0.17f});
        out.Add(shapes.jetPack, Scaled(at, glm::vec3(0.36f)), f.renderable.color, f.renderable.opacity);
    });
    registry.AddLook("hoverboardProp", [&registry, shapes](const LookFrame& f, SceneDrawList& out) {
        const Posed p = PoseUnder(registry, f, FigureStyle::Runner);
        // Under the lower foot, tilted as the body is, long along the track.
        glm::mat4 board = p.frames.body;
        board[3].y = std::min(p.frames.foot[0][3].y, p.frames.foot[1][3].y) - 0.06f;
        board = glm::rotate(board, glm::half_pi<float>(), glm::vec3(0.0f, 1.0f, 0.0f));
        out.Add(shapes.hoverboard, Scaled(p.figure * board, glm::vec3(0.85f)), f.renderable.color,
                f.renderable.opacity);
    });
    registry.AddLook("magnetProp", [&registry, shapes](const LookFrame& f, SceneDrawList& out) {
        const Posed p = PoseUnder(registry, f, FigureStyle::Runner);
        glm::mat4 at = p.frames.hand[1] * glm::translate(glm::mat4(1.0f), {0.0f, -0.08f, 0.0f});
        at = glm::rotate(at, glm::pi<float>(), glm::vec3(1.0f, 0.0f, 0.0f));
        out.Add(shapes.magnet, Scaled(p.figure * at, glm::vec3(0.32f)), f.renderable.color, f.renderable.opacity);
    });
    registry.AddLook("powerShoe", [&registry, shapes](const LookFrame& f, SceneDrawList& out) {
        const Posed p = PoseUnder(registry, f, FigureStyle::Runner);
        const glm::mat4 at =
            p.frames.foot[f.renderable.variant & 1] * glm::translate(glm::mat4(1.0f), {0.0f, 0.02f, 0.005f});
        out.Add(shapes.shoe, Scaled(p.figure * at, {0.38f, 0.3f, 0.27f}), f.renderable.color, f.renderable.opacity);
    });
    registry.AddLook("guardBoot", [&registry, boot](const LookFrame& f, SceneDrawList& out) {
        if (f.renderable.variant & kGuardDroppedBack) return;
        const Posed p = PoseUnder(registry, f, FigureStyle::Guard);
        out.Add(boot, p.figure * p.frames.foot[f.renderable.variant & 1], f.renderable.color, f.renderable.opacity);
    });

    registry.AddLook("magnetAura", [shapes](const LookFrame& f, SceneDrawList& out) {
        const Renderable& r = f.renderable;
        const float t = out.Time();
        for (int i = 0; i < 3; ++i) {
            const float a = t * 2.5f + glm::two_pi<float>() * static_cast<float>(i) / 3.0f;
            const glm::vec3 at(std::cos(a) * r.size.x, 0.15f * std::sin(t * 4.0f + static_cast<float>(i)),
                               std::sin(a) * r.size.x);
            glm::mat4 m = glm::translate(f.world, at);
            m = glm::rotate(m, -a, glm::vec3(0.0f, 1.0f, 0.0f));
            out.Add(shapes.magnet, glm::scale(m, glm::vec3(0.32f)), r.color, r.opacity);
        }
    });
    registry.AddLook("doubleCoinsAura", [shapes](const LookFrame& f, SceneDrawList& out) {
        const Renderable& r = f.renderable;
        const float t = out.Time();
        for (int i = 0; i < 2; ++i) {
            const float a = t * 2.0f + glm::pi<float>() * static_cast<float>(i);
            const glm::vec3 at(std::cos(a) * r.size.x, 1.05f, std::sin(a) * r.size.x);
            glm::mat4 m = glm::translate(f.world, at);
            m = glm::rotate(m, t * 3.0f, glm::vec3(0.0f, 1.0f, 0.0f));
            out.Add(shapes.doubleCoins, glm::scale(m, glm::vec3(0.42f)), r.color, r.opacity);
        }
    });
}

}  // namespace lr
