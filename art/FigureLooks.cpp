// The runner's three characters and the guard, as segmented figures posed by their Animator: the pose its first
// layer's state (or the state's chosen variant) names in content, how far through it is and how long it has
// lasted. The Animator is the one on the figure's object or its nearest ancestor; a figure without one stands at
// rest. A Renderable of these looks: y the standing height, feet at the object's origin, facing +z; for "runner"
// the variant (0, 1, 2) is the character, who differ in clothes, hair and pack. The colour is the shirt's or the
// uniform's.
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
    return [&registry, guard, box = BoxMesh(registry)](const LookFrame& f, SceneDrawList& out) {
        const Renderable& r = f.renderable;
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
        constexpr FigureStyle kCharacters[] = {FigureStyle::Runner, FigureStyle::Runner2, FigureStyle::Runner3};
        const FigureStyle style = guard ? FigureStyle::Guard : kCharacters[r.variant % 3];
        FigureSegments figure;
        PoseFigure(style, action, phase, seconds, r.color, figure);
        const glm::mat4 base = glm::scale(f.world, glm::vec3(r.size.y));
        for (const FigureSegment& segment : figure) out.Add(box, base * segment.local, segment.color, r.opacity);
    };
}

}  // namespace

void RegisterFigureLooks(RenderRegistry& registry) {
    const std::span<const std::string_view> names = FigurePoseNames();
    for (size_t i = 0; i < names.size(); ++i) registry.AddPose(names[i], static_cast<int>(i));
    registry.AddLook("runner", FigureLook(registry, false));
    registry.AddLook("guard", FigureLook(registry, true));
}

}  // namespace lr
