#pragma once
// Position, rotation and scale of a scene object, relative to its parent, with the world values derived on demand.
// Units are world units (the track runs along +z, up is +y, lanes at x = -3, 0, 3) and radians inside quaternions.

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace lr {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& object) : owner(object) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner; }
    Transform* Parent() const;

    // Local values, relative to the parent (world values for a root).
    const glm::vec3& LocalPosition() const { return localPosition; }
    const glm::quat& LocalRotation() const { return localRotation; }
    const glm::vec3& LocalScale() const { return localScale; }
    void SetLocalPosition(const glm::vec3& position);
    void SetLocalRotation(const glm::quat& rotation);
    // A rotation that is normalized already (another transform's local rotation), kept bit for bit.
    void SetLocalRotationAsIs(const glm::quat& rotation);
    void SetLocalScale(const glm::vec3& scale);
    // Euler angles in degrees (x pitch, y yaw, z roll), for content and cameras.
    void SetLocalEulerDegrees(const glm::vec3& degrees);

    // World values.
    glm::vec3 Position() const { return glm::vec3(LocalToWorld()[3]); }
    glm::quat Rotation() const;
    glm::vec3 LossyScale() const;
    void SetPosition(const glm::vec3& position);
    void SetRotation(const glm::quat& rotation);
    void Translate(const glm::vec3& worldOffset) { SetPosition(Position() + worldOffset); }

    glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }

    const glm::mat4& LocalToWorld() const;
    glm::mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
    glm::vec3 TransformPoint(const glm::vec3& local) const { return glm::vec3(LocalToWorld() * glm::vec4(local, 1)); }
    glm::vec3 InverseTransformPoint(const glm::vec3& point) const {
        return glm::vec3(WorldToLocal() * glm::vec4(point, 1));
    }

    // Increases whenever the world transform may have changed (its own or an ancestor's); physics uses it to
    // move colliders that were moved through their transform.
    uint64_t Version() const { return version; }
    // Transforms an engine service follows (physics: those of colliders and bodies) are watched; the newest version
    // any watched transform was given tells the service at a glance whether anything it follows moved since it
    // last looked. Watching counts, so several watchers of one transform each add and remove their own.
    void AddWatcher() { ++watchers; }
    void RemoveWatcher() {
        if (watchers > 0) --watchers;
    }
    static uint64_t WatchedVersion();

private:
    friend class GameObject;
    friend class Engine;
    void MarkDirty();

    GameObject& owner;
    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};
    mutable glm::mat4 world{1.0f};
    mutable bool dirty = true;
    uint64_t version = 1;
    uint32_t watchers = 0;
};

}  // namespace lr
