// The runner's three characters and the guard, as segmented figures posed by their Animator: the pose its first
// layer's state (or the state's chosen variant) names in content, how far through it is and how long it has
// lasted. The Animator is the one on the figure's object or its nearest ancestor; a figure without one stands at
// rest. A Renderable of these looks: y the standing height, feet at the object's origin, facing +z; for "runner"
// the variant (0, 1, 2) is the character, who differ in clothes, hair and pack. The colour is the shirt's or the
// uniform's.
//
// "guard" with variant kGuardDroppedBack is the guard dropped back a few steps: an outline of its figure, each part
// drawn as the edges of its block in the Renderable's colour. It stands where the guard is, so it reads as the
// guard a few steps behind, and the runner's legs and feet show through its open middle; drawn solid, it costs no
// blending.
#include <glm/gtc/matrix_transform.hpp>

#include "art/FigurePose.h"
#include "art/Looks.h"
#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/render/Renderable.h"
#include "platform/render/SceneDrawList.h"

namespace lr {
namespace {

LookDrawer FigureLook(const RenderRegistry& registry, bool guard) {
    return [&registry, guard, box = BoxMesh(registry), outline = registry.FindMesh("outline")](const LookFrame& f,
                                                                                               SceneDrawList& out) {
        const Renderable& r = f.renderable;
        constexpr FigureStyle kCharacters[] = {FigureStyle::Runner, FigureStyle::Runner2, FigureStyle::Runner3};
        const bool droppedBack = guard && (r.variant & kGuardDroppedBack) != 0;
        const FigureStyle style = guard ? FigureStyle::Guard : kCharacters[r.variant % 3];
        FigureSegments figure;
        PoseFigureOf(registry, r, style, r.color, figure);
        const glm::mat4 base = glm::scale(f.world, glm::vec3(r.size.y));
        for (const FigureSegment& segment : figure) {
            out.Add(droppedBack ? outline : box, base * segment.local, droppedBack ? r.color : segment.color,
                    r.opacity);
        }
    };
}

}  // namespace

void PoseFigureOf(const RenderRegistry& registry, const Renderable& r, FigureStyle style, glm::vec3 mainColor,
                  FigureSegments& out, FigureFrames* frames) {
    FigureAction action = FigureAction::Idle;
    float phase = 0.0f;
    float seconds = 0.0f;
    const Animator* animator = nullptr;
    for (const GameObject* o = &r.gameObject(); o && !animator; o = o->Parent()) {
        animator = o->GetComponent<Animator>();
    }
    if (animator && animator->Controller()) {
        // Poses were named by content and resolved to ids when it loaded; each id carries its action.
        action = static_cast<FigureAction>(registry.PoseValue(animator->CurrentPose(0)));
        phase = animator->NormalizedTime(0);
        seconds = animator->StateTime(0);
    }
    PoseFigure(style, action, phase, seconds, mainColor, out, frames);
}

void RegisterFigureLooks(RenderRegistry& registry) {
    // The edges of the unit box but its front face's, each a bar an eighth of the box deep, for figures drawn as
    // outlines.
    registry.AddMesh("outline", [](MeshWriter& w) {
        constexpr float kEdge = 0.12f;
        const glm::vec4 color = TintedColor();
        for (int axis = 0; axis < 3; ++axis) {
            const int u = (axis + 1) % 3;
            const int v = (axis + 2) % 3;
            for (float su : {-1.0f, 1.0f}) {
                for (float sv : {-1.0f, 1.0f}) {
                    glm::vec3 lo(0.0f), hi(0.0f);
                    lo[axis] = -0.5f;
                    hi[axis] = 0.5f;
                    lo[u] = su < 0.0f ? -0.5f : 0.5f - kEdge;
                    hi[u] = lo[u] + kEdge;
                    lo[v] = sv < 0.0f ? -0.5f : 0.5f - kEdge;
                    hi[v] = lo[v] + kEdge;
                    // The edges of the front (+z) face are left out: the camera follows from behind, where they
                    // would show through the back's as a second, smaller outline.
                    if (lo.z > 0.0f) continue;
                    w.Box(lo, hi, color);
                }
            }
        }
    });
    const std::span<const std::string_view> names = FigurePoseNames();
    for (size_t i = 0; i < names.size(); ++i) registry.AddPose(names[i], static_cast<int>(i));
    registry.AddLook("runner", FigureLook(registry, false));
    registry.AddLook("guard", FigureLook(registry, true));
}

}  // namespace lr
