// alloc.h - counts heap allocations (malloc, calloc, realloc and, through them, operator new)
// made by this thread while counting is on.
#pragma once

#include <cstdint>

namespace bench {

void CountAllocations(bool on);
uint64_t Allocations();

} // namespace bench
