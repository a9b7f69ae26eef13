#pragma once
// Loads a scene by build index a set time after its first frame.

#include <cstdint>

#include "platform/core/Component.h"

namespace lr {

// What the scene gives a loader (assets/scenes/loading.json). Which scenes a loader may name depends on its own
// build index, so the loading scene's reader checks sceneNumber beyond this range.
struct SceneLoadingScriptSettings {
    int32_t sceneNumber = 2;  // build index of the scene to load
    float timeNeeded = 1.0f;  // seconds of game time

    // Each setting by its content key, with the range content may give it (platform/content/ContentReader.h).
    template <class Fields>
    void Bind(Fields& field) {
        field("sceneNumber", sceneNumber, 0, 2);
        field("timeNeeded", timeNeeded, 0.0f, 60.0f);
    }
};

class SceneLoadingScript : public Component, public SceneLoadingScriptSettings {
public:
    void LoadScene();

    const NamedCalls& Calls() const override;
    void OnFirstFrame() override;
};

}  // namespace lr
