/*
 * Drives the rig and its child camera while the follow camera's status is OnJet. The lane value is
 * eased in the follow camera's x, then used for both the rig and the child.
 */
#include "chase/JetCameraFollow.h"

#include <glm/gtc/quaternion.hpp>

#include "chase/CameraFollow.h"
#include "game/Approach.h"
#include "platform/core/GameObject.h"
#include "runner/Character.h"

namespace lr {

void JetCameraFollow::OnLateFrame() {
    CameraFollow* camera = follow.Get();
    const Character* flyer = runner.Get();
    if (!camera || !flyer || camera->_status != CameraFollow::CameraStatus::OnJet) return;
    const float dt = Time::Delta();
    const float t = Clamp01(smoothing * dt);
    const glm::vec3 at = flyer->transform().Position();
    const float lane = flyer->m_Side == Character::SIDE::Left    ? -2.8f
                       : flyer->m_Side == Character::SIDE::Right ? 2.8f
                                                                 : 0.0f;
    // The lane target is the follow camera's own, so following goes on from the same place after the flight.
    camera->x = glm::mix(camera->x, lane, t);
    Transform& rig = transform();
    const glm::vec3 from = rig.Position();
    // The z is set outright because easing it would let a fast flyer pull ahead. With the default
    // height a flyer at y 10 draws the rig toward 13.5, and a lane value of 2.8 draws it toward x
    // 0.7.
    rig.SetPosition({glm::mix(from.x, 0.25f * camera->x, t), glm::mix(from.y, at.y + height, t), at.z - distance});
    rig.SetRotation(glm::slerp(rig.Rotation(), glm::quat(glm::radians(glm::vec3(pitch, 0.0f, 0.0f))), t));
    if (camera->childCameraObject) {
        Transform& child = camera->childCameraObject->transform();
        // Read after the rig moves, so the slide starts from where the rig has carried the child.
        glm::vec3 position = child.Position();
        position.x = glm::mix(position.x, camera->x, Clamp01(camera->childLerpSpeed * dt));
        child.SetPosition(position);
    }
}

}  // namespace lr
