#pragma once
// Objects that can be referenced safely: scene objects and components.
//
// Every live object owns a slot in the object registry. A slot's generation changes when its object is destroyed,
// so a `Ref` taken earlier reads as missing afterwards instead of dangling. This is the engine's answer to
// "if it still exists" tests all over the game code.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace lr {

class Object;

// A registry slot identity: index plus generation. Generation 0 never names a live object.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
};

// The table of live objects. Part of the engine context: one per process.
class ObjectRegistry {
public:
    static ObjectId Allocate(Object* object);
    // Reserves a slot whose object is bound later (template clones reserve every id before copying).
    static ObjectId Reserve();
    static void Bind(ObjectId id, Object* object);
    static void Free(ObjectId id);
    static Object* Resolve(ObjectId id) {
        if (id.generation == 0 || id.index >= slots.size()) return nullptr;
        const Slot& s = slots[id.index];
        return s.generation == id.generation ? s.object : nullptr;
    }
    static size_t LiveCount();

    // While a template is cloned, references copied inside it are redirected to the clone's objects.
    struct Remap {
        const std::vector<std::pair<ObjectId, ObjectId>>* pairs = nullptr;  // sorted by source index
        ObjectId Apply(ObjectId id) const;
    };
    static const Remap* activeRemap;

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    static std::vector<Slot> slots;
    static std::vector<uint32_t> freeSlots;
    static size_t liveCount;
};

// Base of everything a Ref can point at.
class Object {
public:
    Object() = default;
    // A copy is a new object: it gets its own identity when the engine registers it.
    Object(const Object&) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

    ObjectId Id() const { return id; }

private:
    friend class Engine;
    friend class GameObject;
    ObjectId id;
};

// A safe reference to an object or component of type T; reads as empty once the target is destroyed.
// Copies made while a template is being cloned point at the clone's counterpart when the target is inside the
// template, so a cloned tree's internal references stay internal.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) id = static_cast<const Object*>(target)->Id();
    }
    Ref(const Ref& other) : id(Remapped(other.id)) {}
    Ref& operator=(const Ref& other) {
        id = Remapped(other.id);
        return *this;
    }
    Ref& operator=(T* target) { return *this = Ref(target); }

    // Converting from a reference to a derived type.
    // (clang-format 14 runs a requires clause into the declaration after it.)
    // clang-format off
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}
    // clang-format on

    T* Get() const { return static_cast<T*>(ObjectRegistry::Resolve(id)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    ObjectId Id() const { return id; }

private:
    static ObjectId Remapped(ObjectId source) {
        const ObjectRegistry::Remap* remap = ObjectRegistry::activeRemap;
        return remap ? remap->Apply(source) : source;
    }
    ObjectId id;
};

}  // namespace lr
