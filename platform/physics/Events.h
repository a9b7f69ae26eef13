#pragma once
// Private to the physics library: the buffered trigger and contact events. After each step the world reads the
// pairs that overlap or touch from Bullet's contact manifolds, compares them with the last step's, and dispatches
// enter / stay / exit and contact begin / end from this buffer, never from inside the solver. Ends caused by a
// collider leaving between steps wait in the buffer for the next dispatch.

#include <cstdint>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <glm/glm.hpp>

#include "platform/core/Object.h"
#include "platform/physics/Records.h"

namespace lr::physics {

class EventBuffer {
public:
    EventBuffer();

    // Ends every pair of `r` now (it is leaving the world): the other side hears of it after the next step.
    void EndPairsOf(const ColliderRecord& r);
    // Reads this step's overlaps and touches from the dispatcher's manifolds and buffers the events they make.
    void Collect(btCollisionDispatcher& dispatcher);
    // Delivers the buffered events. Handlers may change anything; what they end waits for the next dispatch.
    void Dispatch();

private:
    enum class EventType : uint8_t { TriggerEnter, TriggerStay, TriggerExit, ContactBegin, ContactEnd };

    struct Event {
        EventType type;
        ObjectId own;         // the receiving side's collider
        ObjectId other;       // the collider it met
        ObjectId ownObject;   // receivers: the collider's object ...
        ObjectId bodyObject;  // ... and its body's object, when different
        glm::vec3 point;
        glm::vec3 normal;  // from the other collider toward the receiving one
    };

    // A pair of colliders that overlapped (trigger) or touched (contact) in the last step; `lo` has the lower slot.
    struct Pair {
        uint64_t key;
        ColliderRecord* lo;
        ColliderRecord* hi;
        bool trigger;
        float distance;
        glm::vec3 point;
        glm::vec3 normal;  // from hi toward lo
    };

    static Event MakeEvent(EventType type, const ColliderRecord& own, const ColliderRecord& other,
                           const glm::vec3& point, const glm::vec3& normal);
    static void PushBoth(std::vector<Event>& out, EventType type, const Pair& p);
    // This step's pairs into `observed`, sorted by pair, the deepest point of each.
    void Observe(btCollisionDispatcher& dispatcher);
    // Compares this step's pairs with the last step's and buffers the events.
    void Diff();
    static void Deliver(const Event& e);

    std::vector<Pair> pairs;     // sorted by key
    std::vector<Pair> observed;  // this step's, before they become `pairs`
    std::vector<Event> pending;  // ends caused by removals, dispatched after the next step
    std::vector<Event> ends;
    std::vector<Event> begins;
    std::vector<Event> stays;
    std::vector<Event> dispatching;
};

}  // namespace lr::physics
