#pragma once
// A camera: the view from its object's transform (looking along the object's forward, +z).

#include <cstdint>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace lr {

// What a scene may set on a camera.
struct CameraSettings {
    float fieldOfView = 60.0f;  // vertical, degrees
    float farClip = 1000.0f;    // world units

    // Each setting by its content key, with the range content may give it (platform/content/ContentReader.h).
    template <class Fields>
    void Bind(Fields& field) {
        field("fieldOfView", fieldOfView, 1.0f, 179.0f);
        field("farClip", farClip, 1.0f, 100000.0f);
    }
};

class Camera final : public Component, public CameraSettings {
public:
    float nearClip = 0.3f;  // world units
    // Added to the camera's position when rendering; the camera-shake effect writes it.
    glm::vec3 shakeOffset{0.0f};
    // The object layers it draws: bit n for layer n. Objects on other layers are left out (figures staged for the
    // interface's stage views, say).
    uint32_t cullingMask = 0xFFFFFFFFu;

    // Sets the field of view and far clipping distance together.
    void SetCameraValues(float fov, float farDistance) {
        fieldOfView = fov;
        farClip = farDistance;
    }
};

}  // namespace lr
