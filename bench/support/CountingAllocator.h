#pragma once

// Counts the C++ heap allocations of the program (operator new, replaced in CountingAllocator.cpp, which a
// benchmark links to have them counted). The sanitizer build, whose runtime owns operator new, counts
// nothing: `counting()` says whether the count means anything.
namespace benchmark {
class State;
}

namespace bench {

long heapAllocations();
bool countingHeapAllocations();
// The heap allocations made since the count was `before`, per iteration of the benchmark's timed loop, as
// its counter "heap_allocations_per_frame"; no counter where the count means nothing.
void reportHeapAllocationsSince(benchmark::State& state, long before);

} // namespace bench
