/*
 * Holds the scene objects and drives them through each frame: first-frame hooks, physics steps,
 * frame hooks, routines, delayed calls, late hooks, rendering, then destruction and scene changes.
 * UpdateLive decides when a component counts as live, which puts it in the tick lists and queues
 * its first-frame hook. Hooks may create, disable or destroy things while a list is being walked,
 * so entries are blanked or flagged during the walk and removed afterwards, and destroyed objects
 * keep their memory until Sweep. A batch holds creation hooks back until a whole scene or clone
 * has been built.
 */
#include "platform/core/Engine.h"

#include "platform/core/EventLog.h"

#include <cxxabi.h>
#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/core/Random.h"

namespace lr {

Engine* Engine::current = nullptr;

namespace {

// Double sums of frame times must not miss a physics step by rounding.
constexpr double kStepSlack = 1e-9;

// Falls back to the raw name when demangling fails. The demangler's buffer comes from malloc, so
// it is copied and then freed here; freeing null is harmless.
std::string Demangled(const char* name) {
    int status = 0;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = status == 0 && readable ? readable : name;
    std::free(readable);
    return result;
}

template <class T>
void EraseValue(std::vector<T>& list, const T& value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

}  // namespace

Engine::Engine(uint32_t seed) {
    assert(current == nullptr && "only one Engine may exist at a time");
    current = this;
    Time::Reset();
    Random::Seed(seed);
    // The reservations only spare early growth and are not limits. startScratch gets the same size
    // as pendingStarts because RunPendingStarts swaps the two.
    objects.reserve(4096);
    for (auto& list : ticks) list.reserve(1024);
    pendingStarts.reserve(1024);
    startScratch.reserve(1024);
    scheduled.reserve(256);
    dueScratch.reserve(256);
    routines.reserve(256);
    dyingObjects.reserve(256);
    dyingComponents.reserve(64);
    extensions.reserve(16);
}

Engine::~Engine() {
    // Shut down like a final scene unload, so components clear their static slots.
    for (size_t i = 0; i < objects.size(); ++i) {
        // Roots are enough, since marking a root marks its whole tree. Unlike a scene change, this
        // takes the kept-alive objects too.
        if (!objects[i]->parent) Destroy(objects[i].get());
    }
    // Runs the destruction hooks while services and extensions still exist.
    Sweep();
    for (RunningRoutine& r : routines) {
        if (r.handle) r.handle.destroy();
    }
    // The services that are still here leave, last added first, once no component needs them any more.
    while (!services.empty()) {
        EngineService* service = services.back();
        services.pop_back();
        service->OnRemoved(*this);
    }
    // After the last object: components leave their layers' state in their destruction hooks.
    for (auto it = extensionOrder.rbegin(); it != extensionOrder.rend(); ++it) extensions[*it].reset();
    // Cleared last, so that hooks, services and extensions can still reach the engine while they
    // go, and a later Engine passes the constructor's assert.
    current = nullptr;
}

// The counter belongs to the process, not to one engine, so a later engine does not hand out an
// index again.
size_t Engine::NextExtensionIndex() {
    static size_t next = 0;
    return next++;
}

// --- Objects ---------------------------------------------------------------------------------------------------

GameObject* Engine::NewObject(std::string_view name, GameObject* parent) {
    auto object = std::unique_ptr<GameObject>(new GameObject(*this, name));
    GameObject* raw = object.get();
    raw->registryIndex = objects.size();
    objects.push_back(std::move(object));
    if (parent) {
        raw->parent = parent;
        parent->children.push_back(raw);
        raw->isTemplate = parent->isTemplate;
    }
    return raw;
}

GameObject* Engine::CreateObject(std::string_view name, GameObject* parent) {
    GameObject* object = NewObject(name, parent);
    object->id = ObjectRegistry::Allocate(object);
    // Set directly rather than through ApplyActive, as there are no components yet whose hooks
    // would have to run.
    object->activeInHierarchy = !object->isTemplate && (!parent || parent->activeInHierarchy);
    // Queued at creation, so that EndBatch goes through objects in the order they were made,
    // whatever order their components are attached in.
    if (batchDepth > 0) batchObjects.push_back(object);
    return object;
}

GameObject* Engine::CreateTemplate(std::string_view name) {
    GameObject* object = CreateObject(name, nullptr);
    // CreateObject has already marked the object active if it is no template, so both flags are
    // corrected here. If a batch queued it, EndBatch skips it as inactive.
    object->isTemplate = true;
    object->activeInHierarchy = false;
    return object;
}

// Runs twice for each clone. The first pass only pairs each old id with a reserved new one and
// returns null; the second builds the objects and looks their ids up in those pairs. Both passes
// must skip the same dying components and visit the same children, or an id would lack its pair.
GameObject* Engine::CloneTree(const GameObject& original, GameObject* parent,
                              std::vector<std::pair<ObjectId, ObjectId>>& remap, bool reserveOnly) {
    if (reserveOnly) {
        remap.emplace_back(original.id, ObjectRegistry::Reserve());
        for (const auto& component : original.components) {
            if (!component->dying) remap.emplace_back(component->id, ObjectRegistry::Reserve());
        }
        for (const GameObject* child : original.children) CloneTree(*child, nullptr, remap, true);
        return nullptr;
    }
    const ObjectRegistry::Remap lookup{&remap};
    GameObject* clone = NewObject(original.name, parent);
    clone->id = lookup.Apply(original.id);
    ObjectRegistry::Bind(clone->id, clone);
    clone->tag = original.tag;
    clone->layer = original.layer;
    clone->activeSelf = original.activeSelf;
    clone->transform.localPosition = original.transform.localPosition;
    clone->transform.localRotation = original.transform.localRotation;
    clone->transform.localScale = original.transform.localScale;
    clone->transform.MarkDirty();
    for (const auto& component : original.components) {
        if (component->dying) continue;
        Component* copy = component->cloner ? component->cloner(*component) : nullptr;
        if (!copy) {
            LogError("%s on '%s' cannot be cloned (its class is not copyable)", Demangled(component->typeName).c_str(),
                     original.name.c_str());
            std::abort();
        }
        // The copy constructor leaves the engine's bookkeeping out, so what describes the class is
        // copied here. The created, started and live flags keep their false defaults, which gives
        // the clone its own creation, activation and first-frame hooks.
        copy->typeName = component->typeName;
        copy->cloner = component->cloner;
        copy->hooks = component->hooks;
        copy->eventHooks = component->eventHooks;
        copy->owner = clone;
        copy->id = lookup.Apply(component->id);
        ObjectRegistry::Bind(copy->id, copy);
        clone->components.emplace_back(copy);
    }
    for (const GameObject* child : original.children) CloneTree(*child, clone, remap, false);
    return clone;
}

GameObject* Engine::Instantiate(const GameObject& original, GameObject* parent) {
    // Every id of the clone is reserved first, so that references copied with the components can be redirected
    // to objects that are not built yet.
    std::vector<std::pair<ObjectId, ObjectId>> remap;
    CloneTree(original, nullptr, remap, true);
    // Sorted by the old id's index, once all pairs are known and before the lookup is used.
    std::sort(remap.begin(), remap.end(), [](const auto& a, const auto& b) { return a.first.index < b.first.index; });

    // Without the batch, creation hooks could run on a clone whose children and flags are not
    // finished. Inside an outer batch, such as a scene being built, the hooks wait for that one,
    // so the clone is returned before its OnCreate has run.
    BeginBatch();
    const ObjectRegistry::Remap lookup{&remap};
    const ObjectRegistry::Remap* previous = ObjectRegistry::activeRemap;
    // Set only while components are being copied. The previous value is put back afterwards, so a
    // clone made during another clone leaves the outer mapping intact.
    ObjectRegistry::activeRemap = &lookup;
    GameObject* clone = CloneTree(original, parent, remap, false);
    ObjectRegistry::activeRemap = previous;
    clone->isTemplate = parent && parent->isTemplate;
    // Below a template the whole clone is template; a live clone of a template part is live throughout.
    std::vector<GameObject*> stack{clone};
    while (!stack.empty()) {
        GameObject* object = stack.back();
        stack.pop_back();
        object->isTemplate = clone->isTemplate;
        for (GameObject* child : object->children) stack.push_back(child);
    }
    ApplyActive(*clone, !parent || parent->activeInHierarchy);
    EndBatch();
    return clone;
}

// Only marks and queues: the memory stays until Sweep, so pointers held by a running loop remain
// valid. The dying flag also makes a second call, or one on a child of a dying object, do nothing.
void Engine::Destroy(GameObject* object) {
    if (!object || object->dying) return;
    MarkDying(*object);
    dyingObjects.push_back(object);
}

void Engine::Destroy(Component* component) {
    if (!component || component->dying) return;
    component->dying = true;
    dyingComponents.push_back(component);
}

void Engine::MarkDying(GameObject& object) {
    object.dying = true;
    // These components are not queued in dyingComponents; DestroyNow handles them together with
    // their object.
    for (const auto& component : object.components) component->dying = true;
    for (GameObject* child : object.children) MarkDying(*child);
}

// The flag goes on the topmost parent because a scene change looks only at roots. Keeping one
// child alive therefore keeps its entire tree.
void Engine::KeepAlive(GameObject* object) {
    if (!object) return;
    while (object->parent) object = object->parent;
    object->keptAlive = true;
}

void Engine::BeginBatch() { ++batchDepth; }

void Engine::EndBatch() {
    assert(batchDepth > 0);
    // Only the outermost batch runs the hooks: with a depth of 2, the inner end leaves 1 and
    // returns.
    if (--batchDepth > 0) return;
    std::vector<GameObject*> made;
    // The list is taken out first, since a hook below may open a batch of its own and fill
    // batchObjects again.
    made.swap(batchObjects);
    for (GameObject* object : made) {
        if (object->dying || !object->activeInHierarchy) continue;
        // Goes by index because a hook may attach components and grow the vector. An object can be
        // queued several times, once for its creation and once for each component attached; the
        // created flag keeps OnCreate to a single run.
        for (size_t i = 0; i < object->components.size(); ++i) {
            Component& component = *object->components[i];
            if (!object->activeInHierarchy) break;  // an earlier hook deactivated it
            if (!component.created && !component.dying) {
                component.created = true;
                component.OnCreate();
            }
            UpdateLive(component);
        }
    }
}

// --- Activation ------------------------------------------------------------------------------------------------

void Engine::OnAttached(Component& component) {
    GameObject& object = *component.owner;
    // On an inactive object nothing happens yet; ApplyActive runs OnCreate when the object first
    // becomes active.
    if (!object.activeInHierarchy) return;
    if (batchDepth > 0) {
        batchObjects.push_back(&object);
        return;
    }
    component.created = true;
    component.OnCreate();
    UpdateLive(component);
}

void Engine::RefreshActive(GameObject& object) {
    ApplyActive(object, !object.parent || object.parent->activeInHierarchy);
}

// Brings the object and its children in line with activeSelf, the parent's state and the template
// and dying flags. If the result is unchanged, the children are not visited, as their input has
// not changed either.
void Engine::ApplyActive(GameObject& object, bool parentActive) {
    bool active = object.activeSelf && parentActive && !object.isTemplate && !object.dying;
    if (active == object.activeInHierarchy) return;
    object.activeInHierarchy = active;
    bool deferred = false;
    for (size_t i = 0; i < object.components.size(); ++i) {
        Component& component = *object.components[i];
        if (active && !component.created) {
            if (batchDepth > 0) {
                // One entry is enough, because EndBatch goes through all components of the object.
                // Those already created do not wait and are updated below.
                if (!deferred) batchObjects.push_back(&object);
                deferred = true;
                continue;
            }
            component.created = true;
            component.OnCreate();
        }
        // Routines end with the object's activity, not with the component's enabled flag:
        // SetEnabled(false) does not come through here, so it leaves them running.
        if (!active) StopRoutines(component, 0);
        UpdateLive(component);
    }
    // Children follow the state the object has now, which a hook above may have changed again.
    for (size_t i = 0; i < object.children.size(); ++i) ApplyActive(*object.children[i], object.activeInHierarchy);
}

void Engine::UpdateLive(Component& component) {
    bool live = component.created && component.enabled && !component.dying && component.owner->activeInHierarchy;
    if (live == component.live) return;
    // Stored before the hooks run, so that a hook which changes the state again is compared with
    // the new value and the same hook is not repeated.
    component.live = live;
    if (live) {
        AddToTicks(component);
        // A component switched off and on again before its first frame is queued twice; the
        // started flag makes RunPendingStarts pass over the second entry.
        if (!component.started) pendingStarts.push_back(&component);
        component.OnActivate();
    } else {
        RemoveFromTicks(component);
        component.OnDeactivate();
    }
}

// tickIndex remembers the slot in each list, with -1 for none, so removal needs no search. New
// entries go to the end, so a component that is disabled and enabled again runs after those that
// stayed.
void Engine::AddToTicks(Component& component) {
    static constexpr uint8_t kBits[Component::kTickListCount] = {Component::kFrameHook, Component::kLateFrameHook,
                                                                 Component::kPhysicsHook};
    for (int list = 0; list < Component::kTickListCount; ++list) {
        if (!(component.hooks & kBits[list]) || component.tickIndex[list] >= 0) continue;
        component.tickIndex[list] = static_cast<int32_t>(ticks[list].size());
        ticks[list].push_back(&component);
    }
}

void Engine::RemoveFromTicks(Component& component) {
    for (int list = 0; list < Component::kTickListCount; ++list) {
        int32_t index = component.tickIndex[list];
        if (index < 0) continue;
        // Blanked rather than erased: erasing would shift the entries behind it, making a running
        // pass skip one and spoiling the indices stored in the others.
        ticks[list][static_cast<size_t>(index)] = nullptr;
        component.tickIndex[list] = -1;
        ticksHaveHoles = true;
    }
}

void Engine::CompactTicks() {
    // Does nothing while a tick pass is running, since moving entries would upset its index.
    if (!ticksHaveHoles || tickDepth > 0) return;
    for (int list = 0; list < Component::kTickListCount; ++list) {
        std::vector<Component*>& entries = ticks[list];
        size_t kept = 0;
        for (Component* component : entries) {
            if (!component) continue;
            component->tickIndex[list] = static_cast<int32_t>(kept);
            // Survivors slide down in order and learn their new slot: with entries A, null, B, the
            // second slot becomes B, whose index goes from 2 to 1.
            entries[kept++] = component;
        }
        entries.resize(kept);
    }
    ticksHaveHoles = false;
}

void Engine::RunPendingStarts() {
    // Repeats until the queue is empty, because a first-frame hook may make further components
    // live and they should start in this same frame.
    while (!pendingStarts.empty()) {
        startScratch.swap(pendingStarts);
        for (Component* component : startScratch) {
            // A component that is no longer live is dropped from the queue here; UpdateLive queues
            // it again when it comes back, as it still has not started.
            if (component->started || !component->live || component->dying) continue;
            component->started = true;
            component->OnFirstFrame();
        }
        startScratch.clear();
    }
}

void Engine::RunTick(int list, void (Component::*hook)()) {
    ++tickDepth;
    // The count is fixed up front, so components added during the pass wait for the next one. Each
    // entry is read by index because the vector may grow under the hook.
    const size_t count = ticks[list].size();
    for (size_t i = 0; i < count; ++i) {
        Component* component = ticks[list][i];
        // Components that have not had OnFirstFrame are passed over, which is why RunPendingStarts
        // comes before the passes in Frame.
        if (component && component->started && !component->dying) (component->*hook)();
    }
    --tickDepth;
}

// --- Delayed calls ---------------------------------------------------------------------------------------------

void Engine::Schedule(Component& component, int callIndex, float delaySeconds) {
    if (component.dying) return;
    // Scheduling the same operation twice makes two separate calls; it does not replace the first.
    // The order number separates calls that are due at the same time.
    scheduled.push_back(
        ScheduledCall{&component, component.id, callIndex, Time::Now() + delaySeconds, scheduleOrder++, false});
}

void Engine::CancelScheduled(const Component& component, int callIndex) {
    for (ScheduledCall& call : scheduled) {
        // Only marked here, because RunScheduled may be holding positions in this vector; it
        // erases marked entries once it is done. A negative index matches every call of the
        // component.
        if (call.componentId == component.id && (callIndex < 0 || call.callIndex == callIndex)) call.cancelled = true;
    }
}

bool Engine::IsScheduled(const Component& component, int callIndex) const {
    for (const ScheduledCall& call : scheduled) {
        if (!call.cancelled && call.componentId == component.id && (callIndex < 0 || call.callIndex == callIndex)) {
            return true;
        }
    }
    return false;
}

// Collects the positions of the due calls first, then runs them. A call scheduled by one of them,
// even with no delay, is therefore not in the collection and waits for the next frame.
void Engine::RunScheduled() {
    ++scheduledDepth;
    const double now = Time::Now() + kStepSlack;
    dueScratch.clear();
    for (size_t i = 0; i < scheduled.size(); ++i) {
        if (!scheduled[i].cancelled && scheduled[i].due <= now) dueScratch.push_back(i);
    }
    std::sort(dueScratch.begin(), dueScratch.end(), [this](size_t a, size_t b) {
        const ScheduledCall& x = scheduled[a];
        const ScheduledCall& y = scheduled[b];
        // Earliest due time first, then first scheduled first: two calls due at 1.5 with orders 7
        // and 4 run as 4, 7.
        return x.due != y.due ? x.due < y.due : x.order < y.order;
    });
    for (size_t index : dueScratch) {
        // A call may schedule more (the vector can grow) or cancel this one: read it fresh each time.
        if (scheduled[index].cancelled) continue;
        // Marked as used before it runs, so IsInvoking no longer counts it and an operation that
        // schedules itself again gets a new entry that is kept.
        scheduled[index].cancelled = true;
        const ObjectId target = scheduled[index].componentId;
        const int callIndex = scheduled[index].callIndex;
        // Looked up by id rather than through a stored pointer, so a component that no longer
        // exists is skipped. Inactive ones still get their calls.
        auto* component = static_cast<Component*>(ObjectRegistry::Resolve(target));
        if (!component || component->dying) continue;
        (component->*(component->Calls()[callIndex].method))();
    }
    if (--scheduledDepth == 0) {
        std::erase_if(scheduled, [](const ScheduledCall& call) { return call.cancelled; });
    }
}

// --- Routines --------------------------------------------------------------------------------------------------

uint32_t Engine::StartRoutine(Component& component, Routine routine) {
    // Tests the object's activity but not the enabled flag, so a disabled component on an active
    // object can start routines.
    if (component.dying || !component.owner->activeInHierarchy) {
        LogWarning("%s on '%s' cannot start a routine while its object is inactive",
                   Demangled(component.typeName).c_str(), component.owner->name.c_str());
        return 0;
    }
    const uint32_t id = nextRoutineId++;
    routines.push_back(RunningRoutine{routine.Release(), &component, id, true, false});
    const size_t index = routines.size() - 1;
    ++routineDepth;
    // Runs up to the first wait, inside the caller. The routine may start others and move the
    // vector, so the entry is fetched again by index afterwards.
    routines[index].handle.resume();
    --routineDepth;
    RunningRoutine& entry = routines[index];
    entry.running = false;
    // A routine that ended or was stopped within this first stretch gives 0, as there is nothing
    // left to stop. Its empty slot stays until RunRoutines erases it.
    if (entry.handle.done() || entry.stopped) {
        entry.handle.destroy();
        entry.handle = {};
        return 0;
    }
    return id;
}

void Engine::StopRoutines(const Component& component, uint32_t routineId) {
    for (RunningRoutine& r : routines) {
        // Id 0 stops every routine of the component. Slots with an empty handle have already
        // ended.
        if (!r.handle || r.component != &component || (routineId != 0 && r.id != routineId)) continue;
        if (r.running) {
            r.stopped = true;  // destroyed when it next suspends
        } else {
            r.handle.destroy();
            r.handle = {};
        }
    }
}

void Engine::RunRoutines() {
    ++routineDepth;
    // Routines started during this pass have already run to their first wait, so they are not
    // looked at until the next frame.
    const size_t count = routines.size();
    for (size_t i = 0; i < count; ++i) {
        if (!routines[i].handle || routines[i].stopped || !Routine::IsDue(routines[i].handle.promise())) continue;
        routines[i].running = true;
        routines[i].handle.resume();
        RunningRoutine& entry = routines[i];
        entry.running = false;
        if (entry.handle.done() || entry.stopped) {
            entry.handle.destroy();
            entry.handle = {};
        }
    }
    if (--routineDepth == 0) {
        // Empty slots are erased only at depth 0, when no routine is partway through a resume and
        // no index into the vector is in use.
        std::erase_if(routines, [](const RunningRoutine& r) { return !r.handle; });
    }
}

// --- Destruction -----------------------------------------------------------------------------------------------

void Engine::Sweep() {
    // Destroy hooks may destroy more; keep going until nothing is left.
    while (!dyingObjects.empty() || !dyingComponents.empty()) {
        for (size_t i = 0; i < dyingComponents.size(); ++i) {
            Component* component = dyingComponents[i];
            // A component whose object is dying as well is left to DestroyNow, which runs the
            // hooks for the whole tree together.
            if (!component->owner->dying) DestroyComponentNow(*component);
        }
        dyingComponents.clear();
        // By index, because a destruction hook may queue further objects, and these are then
        // handled in this same loop.
        for (size_t i = 0; i < dyingObjects.size(); ++i) DestroyNow(*dyingObjects[i]);
        dyingObjects.clear();
    }
    CompactTicks();
}

void Engine::DestroyComponentNow(Component& component) {
    if (component.live) {
        component.live = false;
        RemoveFromTicks(component);
        component.OnDeactivate();
    }
    StopRoutines(component, 0);
    CancelScheduled(component, -1);
    // OnDestroyed is paired with OnCreate: a component whose object was never active gets neither.
    if (component.created) component.OnDestroyed();
    EraseValue(pendingStarts, &component);
    // The id is freed after the hook, so references to this component still resolve while
    // OnDestroyed runs. The erase below then deletes the component, and the reference passed in
    // must not be used again.
    ObjectRegistry::Free(component.id);
    auto& list = component.owner->components;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == &component; });
    if (it != list.end()) list.erase(it);
}

void Engine::DestroyNow(GameObject& root) {
    // Deactivation hooks first for the whole tree, then destruction hooks, then the memory.
    std::vector<GameObject*> tree{&root};
    // The list grows while it is walked, which puts each parent before its children; the release
    // loop at the end goes backwards, so children are freed before their parents.
    for (size_t i = 0; i < tree.size(); ++i) {
        for (GameObject* child : tree[i]->children) tree.push_back(child);
    }
    for (GameObject* object : tree) {
        object->activeInHierarchy = false;
        for (size_t i = 0; i < object->components.size(); ++i) {
            Component& component = *object->components[i];
            if (component.live) {
                // Cleared before the hook, as in UpdateLive, so that nothing called from
                // OnDeactivate can trigger it a second time.
                component.live = false;
                RemoveFromTicks(component);
                component.OnDeactivate();
            }
        }
    }
    for (GameObject* object : tree) {
        for (size_t i = 0; i < object->components.size(); ++i) {
            Component& component = *object->components[i];
            StopRoutines(component, 0);
            CancelScheduled(component, -1);
            if (component.created) component.OnDestroyed();
            EraseValue(pendingStarts, &component);
        }
    }
    if (root.parent) EraseValue(root.parent->children, &root);
    root.parent = nullptr;
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) Release(**it);
}

void Engine::Release(GameObject& object) {
    // Ids are freed before the memory, so a reference held elsewhere cannot resolve to a deleted
    // object.
    for (const auto& component : object.components) ObjectRegistry::Free(component->id);
    ObjectRegistry::Free(object.id);
    const size_t index = object.registryIndex;
    if (index + 1 != objects.size()) {
        // Fills the gap with the last object instead of shifting the rest. Releasing index 1 of 4
        // moves the object at 3 to 1, and its registryIndex must follow or its own release would
        // remove the wrong one.
        std::swap(objects[index], objects.back());
        objects[index]->registryIndex = index;
    }
    objects.pop_back();  // deletes the object and its components
}

// --- Scenes ----------------------------------------------------------------------------------------------------

void Engine::RegisterScene(int buildIndex, std::string name, SceneBuilder builder) {
    for (SceneEntry& entry : scenes) {
        // Registering a build index again replaces its name and builder, so an index appears at
        // most once.
        if (entry.buildIndex == buildIndex) {
            entry = SceneEntry{buildIndex, std::move(name), std::move(builder)};
            return;
        }
    }
    scenes.push_back(SceneEntry{buildIndex, std::move(name), std::move(builder)});
}

bool Engine::HasScene(int buildIndex) const {
    return std::any_of(scenes.begin(), scenes.end(), [&](const SceneEntry& e) { return e.buildIndex == buildIndex; });
}

const std::string& Engine::ActiveSceneName() const {
    static const std::string none;
    for (const SceneEntry& entry : scenes) {
        if (entry.buildIndex == activeScene) return entry.name;
    }
    return none;
}

void Engine::LoadScene(int buildIndex) {
    if (inFrame) {
        // During a frame the change waits until after Sweep, as hooks may still be running on the
        // present scene. If several are requested, the last one counts.
        requestedScene = buildIndex;
    } else {
        DoLoadScene(buildIndex);
    }
}

void Engine::DoLoadScene(int buildIndex) {
    auto it =
        std::find_if(scenes.begin(), scenes.end(), [&](const SceneEntry& e) { return e.buildIndex == buildIndex; });
    if (it == scenes.end()) {
        LogError("no scene has build index %d", buildIndex);
        // The present scene stays as it is when the index is unknown.
        return;
    }
    for (size_t i = 0; i < objects.size(); ++i) {
        GameObject& object = *objects[i];
        if (!object.parent && !object.keptAlive && !object.dying) Destroy(&object);
    }
    Sweep();
    // Changed only after Sweep, so destruction hooks still see the old scene's name and the
    // builder sees the new one.
    activeScene = buildIndex;
    ++sceneLoads;
    SceneBuilder builder = it->builder;  // the builder may register scenes, which could move the entry
    // Creation hooks wait until the builder has returned, so they find the whole scene in place
    // and their fields set.
    BeginBatch();
    builder(*this);
    EndBatch();
}

// --- Frame -----------------------------------------------------------------------------------------------------

void Engine::Frame(double realSeconds) {
    inFrame = true;
    ++Time::frameCount;
    Time::realNow += realSeconds;
    // Only the frame's delta is capped; realNow takes the full time. After a long stall the game
    // therefore moves on by at most kMaxFrameTime times the scale, which also limits the physics
    // steps to catch up on.
    Time::unscaledDelta = static_cast<float>(std::min(realSeconds, static_cast<double>(Time::kMaxFrameTime)));
    Time::delta = Time::unscaledDelta * Time::scale;
    const double gameTimeBefore = Time::now;
    Time::now += Time::delta;

    for (EngineService* service : services) service->BeginFrame();
    // A suspended frame still renders and ends for the services, but runs no hooks, sweep or scene
    // change; queued ones wait until a frame runs in full.
    if (suspended) {
        // Suspended (perhaps by a service just now): this frame's game time does not pass.
        Time::now = gameTimeBefore;
        Time::delta = 0.0f;
        for (EngineService* service : services) service->Render();
        for (EngineService* service : services) service->EndFrame();
        inFrame = false;
        return;
    }
    CompactTicks();
    RunPendingStarts();

    physicsAccumulator += Time::delta;
    // What is left over carries into the next frame. If the step were 0.02 and the accumulator
    // 0.05, two steps would run and 0.01 would remain. With a time scale of 0 nothing is added.
    while (physicsAccumulator + kStepSlack >= Time::kPhysicsStep) {
        physicsAccumulator -= Time::kPhysicsStep;
        Time::inPhysicsStep = true;
        RunTick(Component::kPhysicsList, &Component::OnPhysicsStep);
        for (EngineService* service : services) service->PhysicsStep(Time::kPhysicsStep);
        Time::inPhysicsStep = false;
        ++physicsSteps;
    }

    // Again, for components that became live during the physics steps, so they get OnFirstFrame
    // and then OnFrame in this frame.
    RunPendingStarts();
    RunTick(Component::kFrameList, &Component::OnFrame);
    RunRoutines();
    RunScheduled();
    RunTick(Component::kLateFrameList, &Component::OnLateFrame);
    for (EngineService* service : services) service->Render();

    Sweep();
    if (requestedScene >= 0) {
        int index = requestedScene;
        // Cleared before loading: inFrame is still true, so a LoadScene call from the builder or a
        // creation hook sets a new request, which the next frame carries out.
        requestedScene = -1;
        DoLoadScene(index);
    }
    for (EngineService* service : services) service->EndFrame();
    inFrame = false;
}

void Engine::SetFocus(bool hasFocus) {
    EventLog::Emit("appfocus", {{"focused", hasFocus}});
    // Both loops go by index because a focus hook may create objects or components. Only live
    // components are told; SetPaused works the same way.
    for (size_t i = 0; i < objects.size(); ++i) {
        GameObject& object = *objects[i];
        for (size_t c = 0; c < object.components.size(); ++c) {
            if (object.components[c]->live) object.components[c]->OnFocus(hasFocus);
        }
    }
}

void Engine::SetPaused(bool paused) {
    EventLog::Emit("background", {{"paused", paused}});
    for (size_t i = 0; i < objects.size(); ++i) {
        GameObject& object = *objects[i];
        for (size_t c = 0; c < object.components.size(); ++c) {
            if (object.components[c]->live) object.components[c]->OnPause(paused);
        }
    }
}

void Engine::AddService(EngineService* service) {
    // Null and a service that is already present are ignored, so OnAdded runs once for each time
    // it is really added. Services are called in the order they were added.
    if (!service || std::find(services.begin(), services.end(), service) != services.end()) return;
    services.push_back(service);
    service->OnAdded(*this);
}

void Engine::RemoveService(EngineService* service) {
    auto it = std::find(services.begin(), services.end(), service);
    if (it == services.end()) return;
    // Taken out of the list before OnRemoved, so a repeated removal from inside that call finds
    // nothing.
    services.erase(it);
    service->OnRemoved(*this);
}

}  // namespace lr
