/*
 * Turns Bullet's contact manifolds into enter, stay, exit, begin and end calls on components.
 * Collect gathers a step's pairs and compares them with the previous step's, both sorted by key,
 * and Dispatch then runs the hooks. Pairs hold raw record pointers, so EndPairsOf has to run while
 * a leaving collider's record is still valid; events hold only ids, which are resolved again at
 * delivery.
 */
#include "platform/physics/Events.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/Physics.h"

namespace lr::physics {
namespace {

// The cast is unchecked: T has to match the type of the object the id was taken from. A null from
// the registry stays null.
template <class T>
T* Resolve(ObjectId id) {
    return static_cast<T*>(ObjectRegistry::Resolve(id));
}

// Destroy was called on the component or its object: it is still in memory until the end of the frame, but the
// engine has stopped its hooks and physics treats it as gone.
bool BeingDestroyed(const Component& component) {
    const GameObject& object = component.gameObject();
    if (object.IsDying()) return true;
    // An enabled component on an active object that still is not active was destroyed on its own.
    // One that was merely disabled gives false here, so its exit events can still be delivered.
    return component.Enabled() && object.ActiveInHierarchy() && !component.IsActiveAndEnabled();
}

bool HasDynamicBody(const ColliderRecord& r) { return r.body && !r.body->kinematic; }

}  // namespace

EventBuffer::EventBuffer() {
    pairs.reserve(512);
    observed.reserve(1024);
    pending.reserve(256);
    ends.reserve(256);
    begins.reserve(256);
    stays.reserve(512);
    dispatching.reserve(1024);
}

EventBuffer::Event EventBuffer::MakeEvent(EventType type, const ColliderRecord& own, const ColliderRecord& other,
                                          const glm::vec3& point, const glm::vec3& normal) {
    Event e;
    e.type = type;
    e.own = own.id;
    e.other = other.id;
    e.ownObject = own.object->Id();
    // Left empty when the collider sits on its body's own object, so that object's components do
    // not get the event twice.
    e.bodyObject = own.body && own.body->object != own.object ? own.body->object->Id() : ObjectId{};
    e.point = point;
    e.normal = normal;
    return e;
}

void EventBuffer::PushBoth(std::vector<Event>& out, EventType type, const Pair& p) {
    out.push_back(MakeEvent(type, *p.lo, *p.hi, p.point, p.normal));
    out.push_back(MakeEvent(type, *p.hi, *p.lo, p.point, -p.normal));
}

// Closes the gaps in place, which keeps the remaining pairs in the key order Diff needs. Only the
// survivor gets an event, with the normal turned to point from the leaving collider toward it;
// nothing is queued for the leaving one.
void EventBuffer::EndPairsOf(const ColliderRecord& r) {
    size_t kept = 0;
    for (size_t i = 0; i < pairs.size(); ++i) {
        Pair& p = pairs[i];
        if (p.lo != &r && p.hi != &r) {
            pairs[kept++] = p;
            continue;
        }
        const bool survivorIsLo = p.hi == &r;
        const ColliderRecord& survivor = survivorIsLo ? *p.lo : *p.hi;
        const glm::vec3 normal = survivorIsLo ? p.normal : -p.normal;
        pending.push_back(
            MakeEvent(p.trigger ? EventType::TriggerExit : EventType::ContactEnd, survivor, r, p.point, normal));
    }
    pairs.resize(kept);
}

void EventBuffer::Collect(btCollisionDispatcher& dispatcher) {
    Observe(dispatcher);
    Diff();
}

void EventBuffer::Observe(btCollisionDispatcher& dispatcher) {
    observed.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        const int points = manifold->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* body0 = manifold->getBody0();
        const btCollisionObject* body1 = manifold->getBody1();
        for (int i = 0; i < points; ++i) {
            const btManifoldPoint& point = manifold->getContactPoint(i);
            // The points of one manifold can belong to different colliders of a body, so the
            // collider is looked up for each point by its index.
            ColliderRecord* a = ColliderAt(body0, point.m_index0);
            ColliderRecord* b = ColliderAt(body1, point.m_index1);
            if (!a || !b || a == b) continue;
            const bool trigger = a->trigger || b->trigger;
            const float distance = point.getDistance();
            if (trigger) {
                // Triggers count real overlap only, not Bullet's contact margin.
                if (distance > 0.0f || (!a->body && !b->body)) continue;
            } else if (!HasDynamicBody(*a) && !HasDynamicBody(*b)) {
                continue;
            }
            // Ordering by slot gives a pair the same key whichever body Bullet lists first: slots
            // 7 and 3 make lo 3, hi 7 and the key 3 * 2^32 + 7.
            const bool aIsLo = a->slot < b->slot;
            Pair p;
            p.lo = aIsLo ? a : b;
            p.hi = aIsLo ? b : a;
            p.key = (static_cast<uint64_t>(p.lo->slot) << 32) | p.hi->slot;
            p.trigger = trigger;
            p.distance = distance;
            p.point = (ToGlm(point.getPositionWorldOnA()) + ToGlm(point.getPositionWorldOnB())) * 0.5f;
            // Bullet's normal points from body1 toward body0.
            const glm::vec3 normal = ToGlm(point.m_normalWorldOnB);
            p.normal = aIsLo ? normal : -normal;
            observed.push_back(p);
        }
    }
    // A deeper overlap has a smaller distance, so it sorts first within its key and is the one
    // kept: of -0.02 and 0.01, the point at -0.02 stays.
    std::sort(observed.begin(), observed.end(),
              [](const Pair& x, const Pair& y) { return x.key != y.key ? x.key < y.key : x.distance < y.distance; });
    // Keep the deepest point of each pair.
    size_t kept = 0;
    for (size_t i = 0; i < observed.size(); ++i) {
        if (kept > 0 && observed[kept - 1].key == observed[i].key) continue;
        observed[kept++] = observed[i];
    }
    observed.resize(kept);
}

// Walks both sorted lists side by side, as in a merge. With old keys 1 and 4 and new keys 4 and 6,
// key 1 ends, 4 goes on and 6 begins. A contact that merely goes on makes no event; a trigger
// makes a stay.
void EventBuffer::Diff() {
    ends.clear();
    begins.clear();
    stays.clear();
    size_t i = 0;
    size_t j = 0;
    while (i < pairs.size() || j < observed.size()) {
        if (j == observed.size() || (i < pairs.size() && pairs[i].key < observed[j].key)) {
            const Pair& gone = pairs[i++];
            PushBoth(ends, gone.trigger ? EventType::TriggerExit : EventType::ContactEnd, gone);
        } else if (i == pairs.size() || observed[j].key < pairs[i].key) {
            const Pair& fresh = observed[j++];
            PushBoth(begins, fresh.trigger ? EventType::TriggerEnter : EventType::ContactBegin, fresh);
        } else {
            const Pair& before = pairs[i++];
            const Pair& now = observed[j++];
            // The pair stayed together but changed between solid and trigger: the old kind ends
            // and the new one begins, so the end that is told matches the kind of the earlier
            // start.
            if (before.trigger != now.trigger) {
                PushBoth(ends, before.trigger ? EventType::TriggerExit : EventType::ContactEnd, before);
                PushBoth(begins, now.trigger ? EventType::TriggerEnter : EventType::ContactBegin, now);
            } else if (now.trigger) {
                PushBoth(stays, EventType::TriggerStay, now);
            }
        }
    }
    pairs.swap(observed);
}

// Calls one event's hook on every live component of its receivers; everything is looked up again before each call,
// because any handler may destroy, deactivate or switch what the next one would see.
// A component whose class leaves the event's hook as it is would do nothing with it, so it is passed over before any
// lookup (nothing can change until a hook runs).
void EventBuffer::Deliver(const Event& e) {
    const ObjectId targets[2] = {e.ownObject, e.bodyObject};
    using Hook = Component::EventHook;
    static_assert(static_cast<int>(EventType::TriggerEnter) == static_cast<int>(Hook::TriggerEnter) &&
                      static_cast<int>(EventType::TriggerStay) == static_cast<int>(Hook::TriggerStay) &&
                      static_cast<int>(EventType::TriggerExit) == static_cast<int>(Hook::TriggerExit) &&
                      static_cast<int>(EventType::ContactBegin) == static_cast<int>(Hook::ContactBegin) &&
                      static_cast<int>(EventType::ContactEnd) == static_cast<int>(Hook::ContactEnd),
                  "the events and the hooks are listed in the same order");
    const auto hook = static_cast<Hook>(e.type);
    for (const ObjectId target : targets) {
        if (target.generation == 0) continue;
        // The object is resolved and its component count read again on each turn, since a hook may
        // change both. A break ends only this receiver, while a return below drops the rest of the
        // event for both.
        for (size_t c = 0;; ++c) {
            auto* object = Resolve<GameObject>(target);
            if (!object || c >= object->Components().size()) break;
            Component* component = object->Components()[c].get();
            if (!component->Overrides(hook) || !component->IsActiveAndEnabled()) continue;
            auto* own = Resolve<Collider>(e.own);
            if (!own || BeingDestroyed(*own)) return;
            auto* other = Resolve<Collider>(e.other);
            if (other && BeingDestroyed(*other)) other = nullptr;
            // Only the end of a contact is told without the other side, which may be gone by then.
            if (!other && e.type != EventType::ContactEnd) return;
            switch (e.type) {
                case EventType::TriggerEnter: component->OnTriggerEnter(*other); break;
                case EventType::TriggerStay: component->OnTriggerStay(*other); break;
                case EventType::TriggerExit: component->OnTriggerExit(*other); break;
                case EventType::ContactBegin: component->OnContactBegin(Contact{other, own, e.point, e.normal}); break;
                case EventType::ContactEnd: component->OnContactEnd(Contact{other, own, e.point, e.normal}); break;
            }
        }
    }
}

// Ends caused by removals go first, then this step's ends, begins and stays, so a pair that
// changed kind is told of its end before its new start. The loop runs over a copy, which a handler
// adding to the waiting ends cannot disturb. Only Diff empties the step's three lists, so a second
// call without a Collect in between would deliver them again.
void EventBuffer::Dispatch() {
    // Handlers that remove colliders add to `pending`, which waits for the next step.
    dispatching.clear();
    dispatching.insert(dispatching.end(), pending.begin(), pending.end());
    pending.clear();
    dispatching.insert(dispatching.end(), ends.begin(), ends.end());
    dispatching.insert(dispatching.end(), begins.begin(), begins.end());
    dispatching.insert(dispatching.end(), stays.begin(), stays.end());
    for (size_t i = 0; i < dispatching.size(); ++i) Deliver(dispatching[i]);
    dispatching.clear();
}

}  // namespace lr::physics
