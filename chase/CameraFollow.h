#pragma once
// The game camera: a rig that eases to the menu viewpoint, swings behind the runner when it starts, then keeps a
// fixed distance behind it, steps its height through bands as the runner climbs, and slides a quarter of the way
// to the runner's lane while its child camera slides all the way. It holds still while the runner is dead.

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

namespace lr {

class Character;

// What the scene gives the follow camera (assets/scenes/game.json, section "camera").
struct CameraFollowSettings {
    glm::vec3 Rotation{15.0f, 0.0f, 0.0f};  // the rig's Euler angles while following, degrees
    float NormalZ = 6.0f;                   // follow distance behind the runner; also the swing-in height
    float NormalY = 4.0f;                   // first value of y
    float Speedfollow = 5.0f;               // smoothing rate, per second
    float childLerpSpeed = 3.0f;            // rate of the child camera's sideways slide; rises with the game speed

    // Each setting by its content key, with the range content may give it (platform/content/ContentReader.h).
    template <class Fields>
    void Bind(Fields& field) {
        field("Rotation", Rotation, -360.0f, 360.0f);
        field("NormalZ", NormalZ, -100.0f, 100.0f);
        field("NormalY", NormalY, -100.0f, 100.0f);
        field("Speedfollow", Speedfollow, 0.0f, 100.0f);
        field("childLerpSpeed", childLerpSpeed, 0.0f, 100.0f);
    }
};

class CameraFollow : public Component, public CameraFollowSettings {
public:
    enum class CameraStatus : int32_t { Idle = 0, Normal = 1, OnJet = 2, Dead = 3 };

    static inline CameraFollow* ins = nullptr;

    CameraStatus _status = CameraStatus::Idle;
    Ref<Camera> childCameraObject;  // the camera under the rig that slides sideways
    Ref<GameObject> Player;         // the runner followed
    Ref<GameObject> TopPoint;       // the rig's pose on the first frame
    Ref<GameObject> StartPoint;     // the menu viewpoint
    bool IsDead = false;
    bool TakingPos = false;  // swing behind the runner
    bool PosTaken = false;   // switch to following
    // Rotation, NormalZ, NormalY, Speedfollow, childLerpSpeed: CameraFollowSettings.
    float x = 0.0f;  // lateral target of the child camera
    float y = 0.0f;  // height target
    float z = 0.0f;  // current distance behind the runner
    Ref<Character> _charController;
    bool once = false;

    // The height band for a runner at height h, or a negative number outside all bands.
    static float HeightBand(float h);

    void RestCameraChildValue();
    void ShakeCam();
    void DeactivateJet();
    void DelayLanding();

    const NamedCalls& Calls() const override;
    void OnCreate() override;
    void OnActivate() override;
    void OnDestroyed() override;
    void OnFirstFrame() override;
    void OnLateFrame() override;

private:
    void FollowIdle(float dt);
    void FollowNormal(float dt);

    glm::vec3 initialPosValues{0.0f};
    glm::quat initialRotationValues{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace lr
