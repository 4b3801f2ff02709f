#include "bench/alloc_count.h"

#include <cstdlib>
#include <new>

namespace coal::bench {

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

}  // namespace coal::bench

using coal::bench::gAllocations;
using coal::bench::gCounting;

// malloc and free pair up here: the warning about mismatched functions does not apply.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1);
    if (void* p = std::malloc(n ? n : 1)) return p;  // NOLINT
    throw std::bad_alloc();
}
void* operator new[](size_t n) {
    return operator new(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
