/*
 * Counts heap allocations by replacing the global operator new, and turns the growth since an
 * earlier reading into a benchmark's figure per iteration. Under AddressSanitizer the operators
 * are not replaced, so the count stays at zero and no figure is reported.
 */
#include "bench/support/CountingAllocator.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WAKELOOP_SANITIZED_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define WAKELOOP_SANITIZED_HEAP 1
#endif

namespace {

// Constant-initialised, so it is ready for allocations made by static initialisers.
std::atomic<long> allocations{0};

} // namespace

namespace bench {

long heapAllocations() {
    return allocations.load(std::memory_order_relaxed);
}

bool countingHeapAllocations() {
#if defined(WAKELOOP_SANITIZED_HEAP)
    return false;
#else
    return true;
#endif
}

void reportHeapAllocationsSince(benchmark::State& state, long before) {
    if (!countingHeapAllocations())
        return;
    // 30 allocations over 600 iterations give 0.05; the floor of 1 avoids dividing by zero.
    state.counters["heap_allocations_per_frame"] =
        double(heapAllocations() - before) /
        double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

} // namespace bench

#if !defined(WAKELOOP_SANITIZED_HEAP)
// Every allocation through operator new is counted. The blocks come from malloc, so free is their match,
// whatever GCC infers from the operators' names.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would pass for a failure, so an empty request takes one
    // byte.
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}
// Counted once, by the operator it forwards to.
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
#endif
