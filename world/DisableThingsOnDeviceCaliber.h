#pragma once
// Trims scene objects and the camera's range on a low-end phone, once, on its first frame.

#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Camera.h"

namespace lr {

class DisableThingsOnDeviceCaliber : public Component {
public:
    std::vector<Ref<GameObject>> disableForLowEndDevice;
    Ref<Camera> setCameraValues;

    void OnFirstFrame() override;
};

}  // namespace lr
