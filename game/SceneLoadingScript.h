#pragma once
// Loads a scene by build index a set time after its first frame.

#include "platform/core/Component.h"

namespace lr {

class SceneLoadingScript : public Component {
public:
    int sceneNumber = 2;      // build index of the scene to load
    float timeNeeded = 1.0f;  // seconds of game time

    void LoadScene();

    const NamedCalls& Calls() const override;
    void OnFirstFrame() override;
};

}  // namespace lr
