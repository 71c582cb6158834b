#include "bench/AllocationCounter.h"

#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

// The replaced global allocation functions of the benchmark executable: each counts once and hands the
// request to malloc; every delete form frees, so ASan still pairs them.

namespace {

std::atomic<uint64_t> gAllocations{0};
// Stacks still to print while tracing; and while paused, or -1 before the first start.
std::atomic<long> gTracesLeft{0};
long gTracesPaused = -1;
// backtrace may itself allocate (the unwinder loads lazily), which must not trace again.
thread_local bool gTracing = false;

void TraceOne(std::size_t size) noexcept {
    if (gTracesLeft.load(std::memory_order_relaxed) <= 0 || gTracing) return;
    gTracing = true;
    gTracesLeft.fetch_sub(1, std::memory_order_relaxed);
    void* frames[48];
    const int depth = backtrace(frames, 48);
    char header[64];
    const int length = std::snprintf(header, sizeof header, "-- allocation of %zu bytes\n", size);
    if (length > 0) (void)!write(STDERR_FILENO, header, static_cast<std::size_t>(length));
    // Skips this function and the allocation function that called it.
    if (depth > 2) backtrace_symbols_fd(frames + 2, depth - 2, STDERR_FILENO);
    gTracing = false;
}

void* Allocate(std::size_t size) noexcept {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    TraceOne(size);
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) noexcept {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    TraceOne(size);
    const std::size_t align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
    return std::aligned_alloc(align, rounded);
}

void* OrThrow(void* p) {
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace

uint64_t horde::bench::Allocations() {
    return gAllocations.load(std::memory_order_relaxed);
}

void horde::bench::TraceAllocationsFromHere() {
    if (gTracesPaused < 0) {
        const char* count = std::getenv("HORDE_TRACE_ALLOCATIONS");
        if (!count) return;
        // The first backtrace loads the unwinder; done here so that its allocations are not traced.
        void* warm[1];
        (void)backtrace(warm, 1);
        gTracesPaused = std::max(0L, std::strtol(count, nullptr, 10));
    }
    gTracesLeft.store(gTracesPaused, std::memory_order_relaxed);
}

void horde::bench::StopTracingAllocations() {
    if (gTracesPaused >= 0) gTracesPaused = gTracesLeft.exchange(0, std::memory_order_relaxed);
}

void* operator new(std::size_t size) {
    return OrThrow(Allocate(size));
}
void* operator new[](std::size_t size) {
    return OrThrow(Allocate(size));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return OrThrow(AllocateAligned(size, a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return OrThrow(AllocateAligned(size, a));
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, a);
}

void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
