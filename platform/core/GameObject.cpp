/*
 * Handles a scene object's active flag, its place in the tree and the components it takes in. A
 * change of flag or parent ends with the engine's RefreshActive, because the effective state
 * depends on the ancestors. Parent and child links are plain pointers without ownership, while
 * components are owned by the object.
 */
#include "platform/core/GameObject.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace lr {

GameObject::GameObject(Engine& engine, std::string_view objectName) : name(objectName), owner(engine) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool value) {
    if (activeSelf == value) return;
    activeSelf = value;
    owner.RefreshActive(*this);
}

GameObject* GameObject::FindChild(std::string_view childName) const {
    for (GameObject* child : children) {
        if (child->name == childName) return child;
    }
    return nullptr;
}

void GameObject::SetParent(GameObject* newParent, bool keepWorld) {
    if (newParent == parent) return;
    // Walks up from the new parent; meeting this object on the way means the link would close a
    // loop.
    for (GameObject* p = newParent; p; p = p->parent) {
        if (p == this) {
            LogError("'%s' cannot become a child of its own descendant '%s'", name.c_str(), newParent->name.c_str());
            return;
        }
    }
    // Read before the links change, while the old parent still applies.
    const glm::vec3 worldPosition = transform.Position();
    const glm::quat worldRotation = transform.Rotation();
    const glm::vec3 worldScale = transform.LossyScale();

    // Relies on a child being listed in its parent's `children`; erase keeps the siblings' order.
    if (parent) parent->children.erase(std::find(parent->children.begin(), parent->children.end(), this));
    parent = newParent;
    if (parent) parent->children.push_back(this);

    if (keepWorld) {
        if (parent) {
            transform.localPosition = parent->transform.InverseTransformPoint(worldPosition);
            transform.localRotation = glm::inverse(parent->transform.Rotation()) * worldRotation;
            // World scale 2 under a parent of scale 4 becomes local scale 0.5.
            transform.localScale = worldScale / parent->transform.LossyScale();
        } else {
            transform.localPosition = worldPosition;
            transform.localRotation = worldRotation;
            transform.localScale = worldScale;
        }
    }
    transform.MarkDirty();
    owner.RefreshActive(*this);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    // Taken before the move below empties `component`. The owner and id are set before the engine
    // hears of it.
    Component& added = *component;
    added.owner = this;
    added.id = ObjectRegistry::Allocate(&added);
    components.push_back(std::move(component));
    owner.OnAttached(added);
}

}  // namespace lr
