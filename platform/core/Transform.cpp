#include "platform/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"

namespace lr {
namespace {
// One counter for all transforms, so a version seen once is never seen again after a change.
uint64_t transformClock = 1;
// The newest version given to a watched transform.
uint64_t watchedClock = 0;
}  // namespace

uint64_t Transform::WatchedVersion() { return watchedClock; }

Transform* Transform::Parent() const {
    GameObject* parent = owner.Parent();
    return parent ? &parent->transform : nullptr;
}

void Transform::SetLocalPosition(const glm::vec3& position) {
    localPosition = position;
    MarkDirty();
}

void Transform::SetLocalRotation(const glm::quat& rotation) {
    localRotation = glm::normalize(rotation);
    MarkDirty();
}

void Transform::SetLocalRotationAsIs(const glm::quat& rotation) {
    localRotation = rotation;
    MarkDirty();
}

void Transform::SetLocalScale(const glm::vec3& scale) {
    localScale = scale;
    MarkDirty();
}

void Transform::SetLocalEulerDegrees(const glm::vec3& degrees) { SetLocalRotation(glm::quat(glm::radians(degrees))); }

glm::quat Transform::Rotation() const {
    const Transform* parent = Parent();
    return parent ? parent->Rotation() * localRotation : localRotation;
}

glm::vec3 Transform::LossyScale() const {
    const Transform* parent = Parent();
    return parent ? parent->LossyScale() * localScale : localScale;
}

void Transform::SetPosition(const glm::vec3& position) {
    const Transform* parent = Parent();
    SetLocalPosition(parent ? parent->InverseTransformPoint(position) : position);
}

void Transform::SetRotation(const glm::quat& rotation) {
    const Transform* parent = Parent();
    SetLocalRotation(parent ? glm::inverse(parent->Rotation()) * rotation : rotation);
}

const glm::mat4& Transform::LocalToWorld() const {
    if (dirty) {
        glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition) * glm::mat4_cast(localRotation) *
                          glm::scale(glm::mat4(1.0f), localScale);
        const Transform* parent = Parent();
        world = parent ? parent->LocalToWorld() * local : local;
        dirty = false;
    }
    return world;
}

void Transform::MarkDirty() {
    version = ++transformClock;
    if (watchers > 0) watchedClock = version;
    // A dirty transform's descendants are dirty already (nothing read its world since, so nothing read theirs),
    // and their versions moved past anything physics has seen.
    if (dirty) return;
    dirty = true;
    for (GameObject* child : owner.Children()) child->transform.MarkDirty();
}

}  // namespace lr
