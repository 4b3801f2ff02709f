#include "bench/alloc_count.h"

#include <execinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace coal::bench {

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

}  // namespace coal::bench

using coal::bench::gAllocations;
using coal::bench::gCounting;

namespace {

// COAL_ALLOC_TRACE=N: the call stacks of the first N allocations counted, on standard error,
// so an allocation inside a measured frame can be found where it is made.
long traceLeft() {
    static const long n = [] {
        const char* v = std::getenv("COAL_ALLOC_TRACE");
        return v ? std::atol(v) : 0L;
    }();
    return n;
}
std::atomic<long> gTraced{0};
thread_local bool tInside = false;

void traceAllocation(size_t n) {
    if (tInside || gTraced.fetch_add(1) >= traceLeft()) return;
    tInside = true;
    void* frames[48];
    const int depth = backtrace(frames, 48);
    std::fprintf(stderr, "--- counted allocation of %zu bytes:\n", n);
    backtrace_symbols_fd(frames, depth, STDERR_FILENO);
    tInside = false;
}

}  // namespace

// malloc and free pair up here: the warning about mismatched functions does not apply.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
    if (gCounting.load(std::memory_order_relaxed)) {
        gAllocations.fetch_add(1);
        if (traceLeft() > 0) traceAllocation(n);
    }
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
