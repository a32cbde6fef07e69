// Counts the global operator new calls that the calling thread makes while a
// count is running. A test binary that links this replaces operator new for
// the whole binary; the GL driver's own threads are never counted.
#pragma once

#include <cstddef>

void StartCountingAllocations();
std::size_t StopCountingAllocations();  // the calls since the start

template <typename F>
std::size_t AllocationsDuring(F&& work) {
    StartCountingAllocations();
    work();
    return StopCountingAllocations();
}
