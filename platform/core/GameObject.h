#pragma once
// A scene object: a node with a name, a tag, a layer, an active flag, a transform and attached components.
// Objects are made and destroyed only through the Engine; children are kept in order.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace lr {

class Engine;

class GameObject final : public Object {
public:
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;  // 0..31; physics masks select by it
    Transform transform{*this};

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject() override;

    Engine& engine() const { return owner; }

    // Own flag, and the flag combined with every ancestor's. A template and its parts are never active in the
    // hierarchy.
    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool value);
    bool CompareTag(std::string_view value) const { return tag == value; }
    bool IsTemplate() const { return isTemplate; }
    // Destroy was called on it or an ancestor this frame.
    bool IsDying() const { return dying; }

    GameObject* Parent() const { return parent; }
    const std::vector<GameObject*>& Children() const { return children; }
    GameObject* Child(size_t index) const { return index < children.size() ? children[index] : nullptr; }
    // Finds a direct child by name, or null.
    GameObject* FindChild(std::string_view childName) const;
    // Reparents, keeping the world transform when `keepWorld` (otherwise the local one). Null makes it a root.
    void SetParent(GameObject* newParent, bool keepWorld = true);

    template <class T>
    T* AddComponent();
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

private:
    friend class Engine;
    GameObject(Engine& engine, std::string_view objectName);

    template <class T>
    static Component* CloneAs(const Component& original) {
        if constexpr (std::is_copy_constructible_v<T>) {
            return new T(static_cast<const T&>(original));
        } else {
            return nullptr;
        }
    }
    template <class T>
    static uint8_t HooksOf();
    template <class T>
    static uint8_t EventHooksOf();
    void Attach(std::unique_ptr<Component> component);

    Engine& owner;
    GameObject* parent = nullptr;
    std::vector<GameObject*> children;
    std::vector<std::unique_ptr<Component>> components;
    size_t registryIndex = 0;  // position in the engine's object list
    bool activeSelf = true;
    bool activeInHierarchy = false;
    bool isTemplate = false;
    bool keptAlive = false;
    bool dying = false;
};

template <class T>
uint8_t GameObject::HooksOf() {
    // A class that does not override a hook names the base class's member, whose type says so.
    uint8_t bits = 0;
    if (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>) bits |= Component::kFrameHook;
    if (!std::is_same_v<decltype(&T::OnLateFrame), void (Component::*)()>) bits |= Component::kLateFrameHook;
    if (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>) bits |= Component::kPhysicsHook;
    return bits;
}

template <class T>
uint8_t GameObject::EventHooksOf() {
    using Hook = Component::EventHook;
    auto bit = [](Hook hook) { return static_cast<uint8_t>(1u << static_cast<unsigned>(hook)); };
    using OnCollider = void (Component::*)(Collider&);
    using OnContact = void (Component::*)(const Contact&);
    uint8_t bits = 0;
    if (!std::is_same_v<decltype(&T::OnTriggerEnter), OnCollider>) bits |= bit(Hook::TriggerEnter);
    if (!std::is_same_v<decltype(&T::OnTriggerStay), OnCollider>) bits |= bit(Hook::TriggerStay);
    if (!std::is_same_v<decltype(&T::OnTriggerExit), OnCollider>) bits |= bit(Hook::TriggerExit);
    if (!std::is_same_v<decltype(&T::OnContactBegin), OnContact>) bits |= bit(Hook::ContactBegin);
    if (!std::is_same_v<decltype(&T::OnContactEnd), OnContact>) bits |= bit(Hook::ContactEnd);
    return bits;
}

template <class T>
T* GameObject::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component class");
    auto component = std::make_unique<T>();
    T* raw = component.get();
    Component& base = *raw;
    base.typeName = typeid(T).name();
    base.cloner = &CloneAs<T>;
    base.hooks = HooksOf<T>();
    base.eventHooks = EventHooksOf<T>();
    // The class's table of operations scheduled by name is built now, while the scene is made, rather than at its
    // first scheduled call in the middle of a run.
    (void)base.Calls();
    Attach(std::move(component));
    return raw;
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& component : components) {
        if (component->dying) continue;
        if constexpr (std::is_final_v<T>) {
            // Nothing derives from a final class, so its exact type is the only match: a comparison of type
            // records instead of a walk of the class tree (runs read their own object's animator every step).
            // (Through a reference: clang reads typeid of a dereferenced smart pointer as a side effect.)
            const Component& held = *component;
            if (typeid(held) == typeid(T)) return static_cast<T*>(component.get());
        } else if (T* match = dynamic_cast<T*>(component.get())) {
            return match;
        }
    }
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy && !isTemplate) return nullptr;
    if (T* own = GetComponent<T>()) return own;
    for (const GameObject* child : children) {
        if (T* found = child->GetComponentInChildren<T>(includeInactive)) return found;
    }
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy && !isTemplate) return;
    for (const auto& component : components) {
        if (component->dying) continue;
        if (T* match = dynamic_cast<T*>(component.get())) out.push_back(match);
    }
    for (const GameObject* child : children) child->GetComponentsInChildren(out, includeInactive);
}

}  // namespace lr
