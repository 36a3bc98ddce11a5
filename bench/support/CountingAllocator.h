#pragma once

// Counts the C++ heap allocations of the program (operator new, replaced in CountingAllocator.cpp, which a
// benchmark links to have them counted). The sanitizer build, whose runtime owns operator new, counts
// nothing: `counting()` says whether the count means anything.
namespace bench {

long heapAllocations();
bool countingHeapAllocations();

} // namespace bench
