#include "platform/Routine.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <vector>

namespace lr {
namespace {

// Frames are recycled in size classes of 64 bytes; routines are few and small, so the free lists stay short.
constexpr size_t kClassSize = 64;
constexpr size_t kClassCount = 16;  // pooled up to 1 KiB; larger frames go to the heap

std::vector<void*>& FreeList(size_t sizeClass) {
    // Never destroyed: routines can still be freed while the process exits.
    static auto* lists = new std::vector<void*>[kClassCount];
    return lists[sizeClass];
}

size_t ClassOf(size_t size) { return (size + kClassSize - 1) / kClassSize - 1; }

}  // namespace

void* Routine::promise_type::operator new(size_t size) {
    size_t sizeClass = ClassOf(size);
    if (sizeClass >= kClassCount) return ::operator new(size);
    std::vector<void*>& list = FreeList(sizeClass);
    if (!list.empty()) {
        void* memory = list.back();
        list.pop_back();
        return memory;
    }
    return ::operator new((sizeClass + 1) * kClassSize);
}

void Routine::promise_type::operator delete(void* memory, size_t size) {
    size_t sizeClass = ClassOf(size);
    if (sizeClass >= kClassCount) {
        ::operator delete(memory);
        return;
    }
    FreeList(sizeClass).push_back(memory);
}

void Routine::promise_type::unhandled_exception() {
    // Game code does not throw; an exception escaping a routine is a programming error.
    std::fputs("lanerunner: an exception escaped a timed routine\n", stderr);
    std::abort();
}

}  // namespace lr
