#pragma once
// Keeps the camera rig with the runner while it flies the jet pack. The follow camera leaves the rig and its child
// camera alone in that mode, and a flyer at three times the game speed would leave a still camera behind in a
// second: this component, on the same rig, follows it instead, a little higher and further back than a run, so
// the three lanes below stay in view. It does nothing in any other mode; when the flight ends the follow camera
// takes over from wherever the rig is.

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace lr {

class CameraFollow;
class Character;

class JetCameraFollow : public Component {
public:
    Ref<CameraFollow> follow;  // the rig's follow camera, whose mode and settings this reads
    Ref<Character> runner;
    float height = 3.5f;     // above the runner
    float distance = 7.5f;   // behind the runner
    float pitch = 22.0f;     // degrees down
    float smoothing = 4.0f;  // per second, for height, lane and angle; the distance is kept exactly

    void OnLateFrame() override;
};

}  // namespace lr
