/*
 * Turns a camera's placement and lens into the matrices a frame is drawn with, and reads that
 * camera out of a loaded scene. SceneView keeps references to the scene's camera and bend between
 * frames; Follow renews them when needed, and Current copies their present values into a
 * RenderView. ViewFor then needs just that value and a viewport size.
 */
#include "platform/render/RenderView.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/WorldBending.h"

namespace lr {

ViewSetup ViewFor(const RenderView& v, glm::ivec2 size) {
    ViewSetup setup;
    // A viewport of zero height gets a square aspect instead of a division by zero.
    const float aspect = size.y > 0 ? static_cast<float>(size.x) / static_cast<float>(size.y) : 1.0f;
    const glm::vec3 position = v.position + v.shakeOffset;
    const glm::quat& rotation = v.rotation;
    setup.farClip = v.farClip;
    setup.hasCamera = v.hasCamera;
    setup.layers = v.layers;
    const glm::vec3 right = rotation * glm::vec3(1, 0, 0);
    const glm::vec3 up = rotation * glm::vec3(0, 1, 0);
    const glm::vec3 forward = rotation * glm::vec3(0, 0, 1);
    // The world is left-handed (x right, y up, z ahead): eye space takes right, up and backward as its axes.
    glm::mat4 view(1.0f);
    for (int i = 0; i < 3; ++i) {
        view[i][0] = right[i];
        view[i][1] = up[i];
        view[i][2] = -forward[i];
    }
    // Moves the eye to the origin; the third row is already negated, hence its plus sign. With the
    // eye at z = -6 looking along +z, a point at z = 4 lands at -4 - 6 = -10, ten units ahead.
    view[3][0] = -glm::dot(right, position);
    view[3][1] = -glm::dot(up, position);
    view[3][2] = glm::dot(forward, position);
    setup.view = view;
    setup.projection = glm::perspective(glm::radians(std::clamp(v.fieldOfView, 1.0f, 179.0f)), aspect,
                                        std::max(v.nearClip, 0.01f), std::max(setup.farClip, v.nearClip + 1.0f));
    setup.position = position;
    setup.forward = forward;
    return setup;
}

RenderView SceneView::Follow(Engine& engine) {
    // The load count alone would not tell two engines apart. The initial null engine makes the
    // first call search.
    if (foundIn != &engine || foundAtLoad != engine.SceneLoadCount()) Find(engine);
    return Current();
}

void SceneView::Find(Engine& engine) {
    camera = engine.FindComponent<Camera>(true);
    bending = engine.FindComponent<WorldBendingController>(true);
    foundAtLoad = engine.SceneLoadCount();
    foundIn = &engine;
}

RenderView SceneView::Current() const {
    RenderView view;
    const Camera* lens = camera.Get();
    // A camera that is off leaves the defaults, with hasCamera false.
    if (lens && lens->IsActiveAndEnabled()) {
        view.hasCamera = true;
        view.position = lens->transform().Position();
        view.rotation = lens->transform().Rotation();
        view.shakeOffset = lens->shakeOffset;
        view.fieldOfView = lens->fieldOfView;
        view.nearClip = lens->nearClip;
        view.farClip = lens->farClip;
        view.layers = lens->cullingMask;
    }
    if (const WorldBendingController* bend = bending.Get(); bend && bend->IsActiveAndEnabled()) {
        view.bendPivot = bend->PivotPoint();
        view.bendSize = bend->DrawnSizes();
    }
    return view;
}

}  // namespace lr
