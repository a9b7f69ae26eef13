/*
 * Hands out registry slots and recycles them through a free list, the last one freed first.
 * Allocate is Reserve followed by storing the object; an id that was only reserved resolves to
 * null until Bind.
 */
#include "platform/core/Object.h"

#include <algorithm>
#include <cassert>

namespace lr {

std::vector<ObjectRegistry::Slot> ObjectRegistry::slots;
std::vector<uint32_t> ObjectRegistry::freeSlots;
size_t ObjectRegistry::liveCount = 0;
const ObjectRegistry::Remap* ObjectRegistry::activeRemap = nullptr;

ObjectId ObjectRegistry::Reserve() {
    uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.push_back(Slot{});
    }
    // Counts reserved slots too, before an object is bound to them.
    ++liveCount;
    return ObjectId{index, slots[index].generation};
}

ObjectId ObjectRegistry::Allocate(Object* object) {
    ObjectId id = Reserve();
    slots[id.index].object = object;
    return id;
}

void ObjectRegistry::Bind(ObjectId id, Object* object) {
    assert(id.index < slots.size() && slots[id.index].generation == id.generation);
    slots[id.index].object = object;
}

void ObjectRegistry::Free(ObjectId id) {
    if (id.generation == 0 || id.index >= slots.size()) return;
    Slot& s = slots[id.index];
    // A repeated Free of one id stops here, so a slot cannot enter the free list twice. Freeing
    // {5, 1} leaves generation 2, and the next Reserve returns {5, 2}.
    if (s.generation != id.generation) return;
    s.object = nullptr;
    // Skip 0 on wrap-around: generation 0 means "no object".
    s.generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
    freeSlots.push_back(id.index);
    --liveCount;
}

size_t ObjectRegistry::LiveCount() { return liveCount; }

ObjectId ObjectRegistry::Remap::Apply(ObjectId source) const {
    if (!pairs || source.generation == 0) return source;
    auto it = std::lower_bound(pairs->begin(), pairs->end(), source.index,
                               [](const auto& pair, uint32_t index) { return pair.first.index < index; });
    // The search compares indexes only; the full comparison leaves a stale id, with the same index
    // but another generation, unredirected.
    if (it != pairs->end() && it->first == source) return it->second;
    return source;
}

}  // namespace lr
