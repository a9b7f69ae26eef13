#pragma once
// The engine context: the one owner of scene objects, the frame loop, scenes, delayed calls and routines.
//
// One Engine exists at a time; game code reaches it through Engine::Current() or through the objects it owns.
//
// A frame, in order:
//   1. services' BeginFrame (input is read here); pending first-frame hooks
//   2. as many physics steps as game time allows, each: physics hooks -> simulation -> buffered trigger and
//      contact events dispatched
//   3. pending first-frame hooks (components activated during the physics steps); frame hooks
//   4. routines that are due, then delayed named calls that are due
//   5. after-frame hooks; services' Render
//   6. objects destroyed during the frame are swept; a requested scene load happens; services' EndFrame

#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"

namespace lr {

class InputFeed;
class ProfileStore;

// A subsystem that the frame calls at fixed points: input, physics, rendering, audio.
class EngineService {
public:
    virtual ~EngineService() = default;
    // The service joined `engine`'s services (AddService), or left them (RemoveService, or the engine's end).
    virtual void OnAdded(Engine& /*engine*/) {}
    virtual void OnRemoved(Engine& /*engine*/) {}
    virtual void BeginFrame() {}
    // Advances the simulation by one physics step and dispatches its buffered events.
    virtual void PhysicsStep(float /*step*/) {}
    virtual void Render() {}
    virtual void EndFrame() {}
};

// Builds a scene's objects; called inside a build batch, so creation hooks run after every field is set.
using SceneBuilder = std::function<void(Engine&)>;

class Engine {
public:
    explicit Engine(uint32_t seed = 1);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current() {
        assert(current && "no Engine exists");
        return *current;
    }
    static bool HasCurrent() { return current != nullptr; }

    // --- Objects ---------------------------------------------------------------------------------------------
    GameObject* CreateObject(std::string_view name, GameObject* parent = nullptr);
    // A template: a tree that never takes part in the scene itself, only cloned by Instantiate.
    GameObject* CreateTemplate(std::string_view name);
    // Deep clone of `original` and its descendants with their components and field values; references that point
    // inside the original tree point inside the clone. The clone is a live object even if the original is a
    // template.
    GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
    // Marks for destruction at the end of the frame; hooks stop at once.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    // Keeps a root object (and its tree) alive across scene loads.
    void KeepAlive(GameObject* object);
    // The first component of type T on an object of the loaded scenes (active ones unless told otherwise).
    template <class T>
    T* FindComponent(bool includeInactive = false) const;
    size_t ObjectCount() const { return objects.size(); }

    // While a batch is open, creation and activation hooks wait; they run, object by object, when the outermost
    // batch closes. Scene builders and Instantiate run inside one.
    void BeginBatch();
    void EndBatch();

    // --- Scenes -----------------------------------------------------------------------------------------------
    void RegisterScene(int buildIndex, std::string name, SceneBuilder builder);
    // Loads a scene by build index at the end of the current frame (at once when called between frames).
    // Everything but kept-alive objects is destroyed first.
    void LoadScene(int buildIndex);
    int ActiveSceneIndex() const { return activeScene; }
    // Scenes loaded so far; what was found by searching a scene is stale once this moves.
    uint64_t SceneLoadCount() const { return sceneLoads; }
    const std::string& ActiveSceneName() const;
    bool HasScene(int buildIndex) const;
    void Quit() { quitRequested = true; }
    bool QuitRequested() const { return quitRequested; }

    // --- Frame ------------------------------------------------------------------------------------------------
    // Runs one frame that took `realSeconds` of real time.
    void Frame(double realSeconds);
    void SetFocus(bool hasFocus);
    void SetPaused(bool paused);
    // Services are called in the order they were added. Each hears when it joins and leaves.
    void AddService(EngineService* service);
    void RemoveService(EngineService* service);
    // The input service the Input facade reads: the InputFeed among this engine's services (null: none).
    InputFeed* InputService() const { return input; }

    // The profile store the game reads and writes (owned by the app or the test fixture).
    void SetProfileStore(ProfileStore* store) { profile = store; }
    ProfileStore* Profile() const { return profile; }

    // Number of physics steps run so far.
    uint64_t PhysicsStepCount() const { return physicsSteps; }

    // --- Extensions -------------------------------------------------------------------------------------------
    // State kept for each engine outside this class (the frame statistics, the haptic counts, the upper layers'
    // lists ...), so nothing of it outlives the engine or leaks from one test to the next. Made on first use
    // (T must be default-constructible); destroyed with the engine after its last object, in the reverse order of
    // first use, so components can still leave it in their destruction hooks. Lookup is an index into a vector.
    template <class T>
    T& Extension();
    // The extension if it has been made, else null.
    template <class T>
    T* FindExtension() const;

    // --- Delayed calls and routines (used through Component) --------------------------------------------------
    void Schedule(Component& component, int callIndex, float delaySeconds);
    void CancelScheduled(const Component& component, int callIndex);  // -1: all of the component's
    bool IsScheduled(const Component& component, int callIndex) const;
    uint32_t StartRoutine(Component& component, Routine routine);
    void StopRoutines(const Component& component, uint32_t routineId);  // 0: all of the component's

private:
    friend class GameObject;
    friend class Component;
    friend class InputFeed;

    static Engine* current;

    struct ScheduledCall {
        Component* component;
        ObjectId componentId;
        int callIndex;
        double due;
        uint64_t order;
        bool cancelled;
    };
    struct RunningRoutine {
        Routine::Handle handle;
        Component* component;
        uint32_t id;
        bool running;  // inside resume(): cannot be destroyed until it suspends
        bool stopped;
    };
    struct SceneEntry {
        int buildIndex;
        std::string name;
        SceneBuilder builder;
    };

    struct ExtensionBase {
        virtual ~ExtensionBase() = default;
    };
    template <class T>
    struct ExtensionOf final : ExtensionBase {
        T value;
    };
    // A number for each extension type, counted up as types are first asked for (the same in every engine).
    static size_t NextExtensionIndex();
    template <class T>
    static size_t ExtensionIndex() {
        static const size_t index = NextExtensionIndex();
        return index;
    }

    GameObject* NewObject(std::string_view name, GameObject* parent);
    GameObject* CloneTree(const GameObject& original, GameObject* parent,
                          std::vector<std::pair<ObjectId, ObjectId>>& remap, bool reserveOnly);
    void Register(Component& component);
    void OnAttached(Component& component);
    void RefreshActive(GameObject& object);
    void ApplyActive(GameObject& object, bool parentActive);
    void UpdateLive(Component& component);
    void AddToTicks(Component& component);
    void RemoveFromTicks(Component& component);
    void RunPendingStarts();
    void RunTick(int list, void (Component::*hook)());
    void CompactTicks();
    void RunRoutines();
    void RunScheduled();
    void MarkDying(GameObject& object);
    void Sweep();
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void DoLoadScene(int buildIndex);
    void Release(GameObject& object);

    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<std::unique_ptr<ExtensionBase>> extensions;  // by ExtensionIndex; holes for types not used here
    std::vector<size_t> extensionOrder;                      // indices in the order they were made
    std::vector<EngineService*> services;
    std::vector<SceneEntry> scenes;
    ProfileStore* profile = nullptr;
    InputFeed* input = nullptr;  // set and cleared by the feed as it joins and leaves the services

    // Tick lists hold holes (null) while a list is iterated; CompactTicks closes them.
    std::vector<Component*> ticks[Component::kTickListCount];
    bool ticksHaveHoles = false;
    int tickDepth = 0;
    std::vector<Component*> pendingStarts;
    std::vector<Component*> startScratch;

    std::vector<ScheduledCall> scheduled;
    std::vector<size_t> dueScratch;
    uint64_t scheduleOrder = 0;
    int scheduledDepth = 0;

    std::vector<RunningRoutine> routines;
    uint32_t nextRoutineId = 1;
    int routineDepth = 0;

    std::vector<GameObject*> dyingObjects;
    std::vector<Component*> dyingComponents;
    std::vector<GameObject*> batchObjects;  // objects made inside the open batch, in creation order
    int batchDepth = 0;

    double physicsAccumulator = 0.0;
    uint64_t physicsSteps = 0;
    int activeScene = -1;
    int requestedScene = -1;
    uint64_t sceneLoads = 0;
    bool inFrame = false;
    bool quitRequested = false;
};

template <class T>
T& Engine::Extension() {
    const size_t index = ExtensionIndex<T>();
    if (index >= extensions.size()) extensions.resize(index + 1);
    if (!extensions[index]) {
        extensions[index] = std::make_unique<ExtensionOf<T>>();
        extensionOrder.push_back(index);
    }
    return static_cast<ExtensionOf<T>&>(*extensions[index]).value;
}

template <class T>
T* Engine::FindExtension() const {
    const size_t index = ExtensionIndex<T>();
    if (index >= extensions.size() || !extensions[index]) return nullptr;
    return &static_cast<ExtensionOf<T>&>(*extensions[index]).value;
}

template <class T>
T* Engine::FindComponent(bool includeInactive) const {
    for (const auto& object : objects) {
        if (object->isTemplate || object->dying) continue;
        if (!includeInactive && !object->activeInHierarchy) continue;
        if (T* found = object->GetComponent<T>()) return found;
    }
    return nullptr;
}

}  // namespace lr
