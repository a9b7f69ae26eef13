#pragma once
// The view a frame is drawn from, as a value: where the camera stands and looks, its lens, its shake, and the bend
// of the drawn world. The app (or whoever drives the renderer) hands the renderer one each frame; SceneView makes
// it from the loaded scene's Camera and WorldBendingController, found once when the scene loads.

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Object.h"

namespace lr {

class Camera;
class Engine;
class WorldBendingController;

struct RenderView {
    // False: there is no camera, or it is off (a full-screen panel covers the scene); only the screen is cleared.
    bool hasCamera = false;
    glm::vec3 position{0.0f, 4.0f, -6.0f};
    glm::quat rotation{glm::radians(glm::vec3(15.0f, 0.0f, 0.0f))};
    float fieldOfView = 60.0f;      // vertical, degrees
    float nearClip = 0.3f;          // world units
    float farClip = 300.0f;         // world units
    glm::vec3 shakeOffset{0.0f};    // added to the position
    uint32_t layers = 0xFFFFFFFFu;  // the object layers drawn (Camera::cullingMask): bit n for layer n
    // The bend (WorldBendingController): the point it is measured from and its sizes as drawn (left-right, up-down).
    glm::vec3 bendPivot{0.0f};
    glm::vec2 bendSize{0.0f};
};

// The matrices and the eye of a view for a viewport.
struct ViewSetup {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 position{0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    float farClip = 300.0f;
    bool hasCamera = false;
    uint32_t layers = 0xFFFFFFFFu;  // the object layers drawn
};

// The view for a viewport of `size` pixels. The world is left-handed (x right, y up, z ahead).
ViewSetup ViewFor(const RenderView& view, glm::ivec2 size);

// The view of an engine's loaded scene: its Camera (the first, active or not) and its WorldBendingController, looked
// for once after each scene load and read every frame after that, so no frame searches the scene.
class SceneView {
public:
    // The view now. Looks for the camera and the bend again when `engine` has loaded a scene since the last call.
    RenderView Follow(Engine& engine);
    // Looks for them now.
    void Find(Engine& engine);
    // The view of what was found (no camera when none was, or it is not active and enabled).
    RenderView Current() const;

private:
    Ref<Camera> camera;
    Ref<WorldBendingController> bending;
    uint64_t foundAtLoad = UINT64_MAX;  // the engine's scene-load count when they were looked for
    const Engine* foundIn = nullptr;
};

}  // namespace lr
