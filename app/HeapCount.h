#pragma once
// Heap allocations made by the process so far, counted by the app's own operator new (HeapCount.cpp). Every form
// of operator new goes through the count; memory from malloc directly (C libraries) does not.

#include <cstdint>

namespace lr {

uint64_t HeapAllocations();

}  // namespace lr
