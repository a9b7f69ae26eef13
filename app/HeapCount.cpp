// The process's operator new and delete: the C++ runtime's behaviour, plus a count of allocations for the run
// report. Relaxed atomics: other threads (the profile store's checkpoints) allocate too, and only the total
// matters.
#include "app/HeapCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Constant-initialised, so an allocation made by a static initialiser in another file, before
// main, already finds a valid counter.
std::atomic<uint64_t> allocations{0};

// Counts a request once, ahead of the first attempt: retries after a new-handler add nothing, and
// a request that ends in bad_alloc is still in the total.
void* Allocate(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    for (;;) {
        // malloc(0) may return null, which would look like exhausted memory here, so an empty
        // request asks for one byte and gets a real pointer.
        if (void* p = std::malloc(size ? size : 1)) return p;
        // Looked up anew on each round, because a handler may install another one or remove
        // itself. With none installed the loop ends in bad_alloc.
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment: 100 bytes at 64 become (100
    // + 63) / 64 * 64 = 128, and 0 bytes at 32 become 32.
    const std::size_t rounded = ((size ? size : 1) + align - 1) / align * align;
    for (;;) {
        if (void* p = std::aligned_alloc(align, rounded)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

}  // namespace

namespace lr {
uint64_t HeapAllocations() { return allocations.load(std::memory_order_relaxed); }
}  // namespace lr

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // bad_alloc, or whatever a new-handler throws, must stop here: an exception leaving a noexcept
    // function terminates the process.
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(size, alignment);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

// malloc and aligned_alloc memory are both released by free, so every form of delete can ignore
// its size and alignment. Nothing is subtracted: the count is of allocations made, not of live
// blocks.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
