#pragma once
// The recycle trigger inside each track patch: when the runner crosses it, the oldest patch is recycled and this
// patch's moving vehicles are put back where they started.

#include "platform/core/Component.h"

namespace lr {

class ObstacleManager;

class DestroyEnvironment : public Component {
public:
    Ref<ObstacleManager> _obstacleManager;

    void OnTriggerEnter(Collider& other) override;
};

}  // namespace lr
