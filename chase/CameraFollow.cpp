/*
 * Moves the camera rig once per late frame according to _status. Idle eases toward the menu
 * viewpoint or, once TakingPos is set, swings behind the runner until PosTaken hands over to
 * Normal. Normal turns the runner's position into the targets x, y and z and eases the rig and
 * child camera toward them. Dead and OnJet leave the rig untouched; Dead returns to Normal when
 * IsDead clears, OnJet through the delayed landing call.
 */
#include "chase/CameraFollow.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "game/Approach.h"
#include "game/GameController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "runner/Character.h"

namespace lr {
namespace {

// The camera's height bands: runner heights from `from` up to the next row's, and the rig height they give.
struct Band {
    float from;
    float height;
};
constexpr Band kBands[] = {{-1.0f, 4.0f}, {2.1f, 6.0f}, {3.8f, 7.0f}, {5.3f, 8.0f}, {6.3f, 9.0f}, {8.3f, 11.0f}};
constexpr float kBandsEnd = 10.3f;

glm::quat LookRotation(const glm::vec3& forward) {
    // A direction this short cannot be normalised, so the result is the identity rotation.
    if (glm::length(forward) < 1e-6f) return glm::quat(1, 0, 0, 0);
    // The camera looks along its local +z.
    return glm::quatLookAtLH(glm::normalize(forward), glm::vec3(0, 1, 0));
}

}  // namespace

// A band includes its lower edge, and kBandsEnd itself is outside. For h = 4.0 the rows at 2.1 and
// 3.8 both match and the later one wins, giving 7; this relies on the rows being in ascending
// order.
float CameraFollow::HeightBand(float h) {
    if (h < kBands[0].from || h >= kBandsEnd) return -1.0f;
    float height = kBands[0].height;
    for (const Band& band : kBands) {
        if (h >= band.from) height = band.height;
    }
    return height;
}

const NamedCalls& CameraFollow::Calls() const {
    // DeactivateJet invokes this entry by its string, so the two names must stay identical.
    static const NamedCalls calls = NamedCalls::Of<CameraFollow>({{"DelayLanding", &CameraFollow::DelayLanding}});
    return calls;
}

void CameraFollow::OnCreate() {
    ins = this;
    if (childCameraObject) {
        initialPosValues = childCameraObject->transform().LocalPosition();
        initialRotationValues = childCameraObject->transform().LocalRotation();
    }
}

void CameraFollow::OnActivate() { ins = this; }

void CameraFollow::OnDestroyed() {
    // Another camera may have claimed ins since, and its pointer must survive this one's
    // destruction.
    if (ins == this) ins = nullptr;
}

void CameraFollow::OnFirstFrame() {
    if (TopPoint) {
        transform().SetPosition(TopPoint->transform.Position());
        transform().SetRotation(TopPoint->transform.Rotation());
    }
    y = NormalY;
}

void CameraFollow::RestCameraChildValue() {
    if (!childCameraObject) return;
    childCameraObject->transform().SetLocalPosition(initialPosValues);
    childCameraObject->transform().SetLocalRotation(initialRotationValues);
}

void CameraFollow::ShakeCam() {
    const GameController* controller = GameController::manager;
    if (!controller || !controller->cameraShake) return;
    if (Random::Range(0, 2) == 1) {
        controller->cameraShake->Shake(0.35f, 0.04f);
    } else {
        controller->cameraShake->Shake(0.7f, 0.03f);
    }
}

void CameraFollow::DeactivateJet() { Invoke("DelayLanding", 0.8f); }

void CameraFollow::DelayLanding() {
    // If the status has changed during the 0.8 s delay, it is kept.
    if (_status == CameraStatus::OnJet) _status = CameraStatus::Normal;
}

void CameraFollow::OnLateFrame() {
    if (!Player) return;
    const float dt = Time::Delta();
    switch (_status) {
        case CameraStatus::Idle: FollowIdle(dt); break;
        case CameraStatus::Normal: FollowNormal(dt); break;
        case CameraStatus::OnJet: break;
        case CameraStatus::Dead:
            if (!IsDead) _status = CameraStatus::Normal;
            break;
    }
}

void CameraFollow::FollowIdle(float dt) {
    Transform& rig = transform();
    const float t = Clamp01(dt);
    if (!TakingPos) {
        if (!StartPoint) return;
        rig.SetPosition(glm::mix(rig.Position(), StartPoint->transform.Position(), t));
        // Linear interpolation of the rotation, as the menu ease has always looked.
        glm::quat target = StartPoint->transform.Rotation();
        glm::quat current = rig.Rotation();
        // q and -q are the same rotation; flipping the sign makes the interpolation take the
        // shorter arc and keeps the blend away from zero length before it is normalised.
        if (glm::dot(current, target) < 0.0f) target = -target;
        rig.SetRotation(glm::normalize(glm::lerp(current, target, dt)));
        return;
    }
    const glm::vec3 position = rig.Position();
    // The z target is the rig's own z, so just x and y ease here.
    rig.SetPosition(glm::mix(position, glm::vec3(0.0f, NormalZ, position.z), t));
    const glm::vec3 runner = Player->transform.Position();
    if (PosTaken) {
        TakingPos = false;
        _status = CameraStatus::Normal;
        y = rig.Position().y;
        // Seeding y and z from the rig's actual pose lets following start without a jump;
        // FollowNormal then walks them to the band height and NormalZ.
        z = runner.z - rig.Position().z;
    }
    rig.SetRotation(LookRotation(runner - rig.Position()));
}

void CameraFollow::FollowNormal(float dt) {
    if (!once) {
        once = true;
        if (GameController::manager) _charController = GameController::manager->_char;
    }
    const glm::vec3 runner = Player->transform.Position();
    const float band = HeightBand(runner.y);
    // Outside all bands y keeps its last value. Going from 4 to 6 takes about 67 frames.
    if (band >= 0.0f) y = MoveToward(y, band, 0.03f);  // a step per frame, not per second
    z = MoveToward(z, NormalZ, Speedfollow * dt);

    if (const Character* character = _charController.Get()) {
        float laneTarget = 0.0f;
        if (character->m_Side == Character::SIDE::Left) laneTarget = -2.8f;
        if (character->m_Side == Character::SIDE::Right) laneTarget = 2.8f;
        x = glm::mix(x, laneTarget, Clamp01(3.0f * dt));
    }

    Transform& rig = transform();
    // With x at 2.8 the rig heads for 0.7. The rig eases toward this point, so it trails a moving
    // runner by somewhat more than z.
    const glm::vec3 target(0.25f * x, std::clamp(y, 3.0f, 12.0f), runner.z - z);
    rig.SetPosition(glm::mix(rig.Position(), target, Clamp01(Speedfollow * dt)));
    rig.SetRotation(glm::slerp(rig.Rotation(), glm::quat(glm::radians(Rotation)), Clamp01(Speedfollow * dt)));

    if (childCameraObject) {
        Transform& child = childCameraObject->transform();
        glm::vec3 position = child.Position();
        // This is a world position, read after the rig has moved, so it already includes the rig's
        // own sideways shift.
        position.x = glm::mix(position.x, x, Clamp01(childLerpSpeed * dt));
        child.SetPosition(position);
    }
    // Checked last, so the frame that notices the death still moves the rig.
    if (IsDead) _status = CameraStatus::Dead;
}

}  // namespace lr
