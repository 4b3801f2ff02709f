// Counting heap allocations: a benchmark program linked with alloc_count.cpp routes every
// operator new of the process through a counter that counts while `gCounting` is set.
#pragma once

#include <atomic>

namespace coal::bench {

extern std::atomic<bool> gCounting;
extern std::atomic<long> gAllocations;

}  // namespace coal::bench
