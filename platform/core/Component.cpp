/*
 * Forwards a component's enable, scheduling and routine requests to the engine that runs its
 * object, turning operation names into indices of the class's Calls() table on the way.
 */
#include "platform/core/Component.h"

#include <cxxabi.h>
#include <cstdlib>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace lr {
namespace {

// An unknown name stops the program instead of returning -1, because the engine reads a negative
// index as every call of the component: a misspelt cancel would drop them all.
int CallIndexOrDie(const Component& component, std::string_view operation) {
    int index = component.Calls().Find(operation);
    if (index < 0) {
        int status = 0;
        char* readable = abi::__cxa_demangle(component.TypeName(), nullptr, nullptr, &status);
        LogError("%s has no operation '%.*s' that can be scheduled by name; add it to its Calls() table",
                 status == 0 && readable ? readable : component.TypeName(), static_cast<int>(operation.size()),
                 operation.data());
        std::free(readable);
        std::abort();
    }
    return index;
}

}  // namespace

Transform& Component::transform() const { return owner->transform; }

void Component::SetEnabled(bool value) {
    if (enabled == value) return;
    enabled = value;
    // Hooks run only if the effective state changes; on an inactive object just the flag moves.
    owner->engine().UpdateLive(*this);
}

bool Component::IsActiveAndEnabled() const { return enabled && !dying && owner->ActiveInHierarchy(); }

const NamedCalls& Component::Calls() const {
    static const NamedCalls none;
    return none;
}

void Component::Invoke(std::string_view operation, float delaySeconds) {
    owner->engine().Schedule(*this, CallIndexOrDie(*this, operation), delaySeconds);
}

void Component::CancelInvoke(std::string_view operation) {
    owner->engine().CancelScheduled(*this, CallIndexOrDie(*this, operation));
}

void Component::CancelInvoke() { owner->engine().CancelScheduled(*this, -1); }

bool Component::IsInvoking(std::string_view operation) const {
    return owner->engine().IsScheduled(*this, CallIndexOrDie(*this, operation));
}

uint32_t Component::StartRoutine(Routine routine) { return owner->engine().StartRoutine(*this, std::move(routine)); }

void Component::StopRoutine(uint32_t routineId) {
    // Id 0 means all routines to the engine, and StartRoutine returns 0 for one that was refused
    // or has already finished.
    if (routineId != 0) owner->engine().StopRoutines(*this, routineId);
}

void Component::StopAllRoutines() { owner->engine().StopRoutines(*this, 0); }

}  // namespace lr
