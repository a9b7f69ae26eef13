#include "platform/core/Routine.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

namespace lr {
namespace {

// Frames are recycled in size classes of 64 bytes; routines are few and small, so the free lists stay short. A
// free frame holds the link to the next one, so handing a frame back never allocates.
constexpr size_t kClassSize = 64;
constexpr size_t kClassCount = 16;  // pooled up to 1 KiB; larger frames go to the heap
constexpr size_t kSlabFrames = 8;

struct FreeFrame {
    FreeFrame* next;
};

// Never destroyed: routines can still be freed while the process exits.
FreeFrame* freeFrames[kClassCount] = {};

size_t ClassOf(size_t size) { return (size + kClassSize - 1) / kClassSize - 1; }

}  // namespace

void* Routine::promise_type::operator new(size_t size) {
    const size_t sizeClass = ClassOf(size);
    if (sizeClass >= kClassCount) return ::operator new(size);
    if (!freeFrames[sizeClass]) {
        // A class's frames come in slabs, so the first routine of a size, usually while loading, makes room for
        // the few that run at once later (one component repeating its moves while the last ones wait) and play does not
        // reach the heap for them. Pooled frames are kept for the life of the process.
        const size_t frameSize = (sizeClass + 1) * kClassSize;
        auto* slab = static_cast<unsigned char*>(::operator new(frameSize* kSlabFrames));
        for (size_t i = kSlabFrames; i-- > 0;) {
            freeFrames[sizeClass] = ::new (slab + i * frameSize) FreeFrame{freeFrames[sizeClass]};
        }
    }
    FreeFrame* frame = freeFrames[sizeClass];
    freeFrames[sizeClass] = frame->next;
    return frame;
}

void Routine::promise_type::operator delete(void* memory, size_t size) {
    const size_t sizeClass = ClassOf(size);
    if (sizeClass >= kClassCount) {
        ::operator delete(memory);
        return;
    }
    FreeFrame* frame = ::new (memory) FreeFrame{freeFrames[sizeClass]};
    freeFrames[sizeClass] = frame;
}

void Routine::promise_type::unhandled_exception() {
    // Game code does not throw; an exception escaping a routine is a programming error.
    std::fputs("lanerunner: an exception escaped a timed routine\n", stderr);
    std::abort();
}

}  // namespace lr
