#pragma once
// The base of every game class: a component attached to a scene object, called by the engine through hooks.
//
// Hooks, in the order a frame calls them (see Engine.h): physics step, trigger and contact events, frame, due
// routines and delayed calls, after-frame. Creation, activation, first frame, focus, pause and destruction hooks
// come when those things happen. Only the frame, after-frame and physics hooks cost anything per frame, and only
// for classes that override them.

#include <cstdint>
#include <string_view>

#include "platform/core/NamedCalls.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace lr {

class GameObject;
class Transform;
class Engine;
class Collider;
struct Contact;

class Component : public Object {
public:
    ~Component() override = default;

    GameObject& gameObject() const { return *owner; }
    Transform& transform() const;
    // The class name, for messages.
    const char* TypeName() const { return typeName; }

    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    // Enabled, on an object that is active in the hierarchy, and not being destroyed.
    bool IsActiveAndEnabled() const;

    // Engine hooks. They are public only so the engine can tell which ones a class overrides; game code never
    // calls them. An override must be public as well.
    virtual void OnCreate() {}      // once, when the object is first active after creation (fields are set by then)
    virtual void OnActivate() {}    // each time it becomes active and enabled
    virtual void OnDeactivate() {}  // each time it stops being active and enabled
    virtual void OnFirstFrame() {}  // once, just before its first frame hook
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnContactBegin(const Contact& /*contact*/) {}
    virtual void OnContactEnd(const Contact& /*contact*/) {}
    virtual void OnFocus(bool /*hasFocus*/) {}
    virtual void OnPause(bool /*paused*/) {}
    virtual void OnDestroyed() {}

    // The trigger and contact hooks, for telling whether the class overrides one: physics delivers an event only to
    // the components whose class does (the base class's hooks do nothing).
    enum class EventHook : uint8_t { TriggerEnter, TriggerStay, TriggerExit, ContactBegin, ContactEnd };
    bool Overrides(EventHook hook) const { return (eventHooks >> static_cast<unsigned>(hook)) & 1u; }

    // The operations of this class that can be scheduled by name.
    virtual const NamedCalls& Calls() const;

    // Delayed named calls, counted in game time (they stand still while the time scale is 0). They keep running
    // while the object is inactive, and end with the component.
    void Invoke(std::string_view operation, float delaySeconds);
    void CancelInvoke(std::string_view operation);
    void CancelInvoke();
    bool IsInvoking(std::string_view operation) const;

    // Timed routines. A routine runs at once up to its first wait; it ends when it returns, when StopAllRoutines
    // is called, or when the object stops being active. Returns an id for StopRoutine, or 0 if the component is
    // not active (the routine is then dropped).
    uint32_t StartRoutine(Routine routine);
    void StopRoutine(uint32_t routineId);
    void StopAllRoutines();

protected:
    Component() = default;
    // A clone copies the public and private fields of the class, never the engine's bookkeeping.
    Component(const Component& other) : Object(other), enabled(other.enabled) {}
    Component& operator=(const Component&) = delete;

private:
    friend class Engine;
    friend class GameObject;

    enum HookBit : uint8_t { kFrameHook = 1, kLateFrameHook = 2, kPhysicsHook = 4 };
    enum TickList { kFrameList, kLateFrameList, kPhysicsList, kTickListCount };

    GameObject* owner = nullptr;
    const char* typeName = "Component";
    Component* (*cloner)(const Component&) = nullptr;
    uint8_t hooks = 0;
    uint8_t eventHooks = 0;  // by EventHook
    bool enabled = true;
    bool created = false;  // OnCreate has run
    bool started = false;  // OnFirstFrame has run
    bool live = false;     // active and enabled as the engine last saw it (in the tick lists)
    bool dying = false;    // Destroy was called; swept at the end of the frame
    int32_t tickIndex[kTickListCount] = {-1, -1, -1};
};

}  // namespace lr
