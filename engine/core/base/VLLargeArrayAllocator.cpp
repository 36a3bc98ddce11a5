#include "engine/core/base/VLLargeArrayAllocator.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kThreshold = std::size_t(512) << 10;

std::size_t mappedSize(std::size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

} // namespace

void* vlAllocateLargeArray(std::size_t bytes, std::size_t alignment) {
    if (bytes >= kThreshold && alignment <= kHugePage) {
        // Mapped with a huge page's worth to spare, so that the array can start on a huge page boundary;
        // the spare ends go back at once.
        const std::size_t size = mappedSize(bytes);
        void* mapped =
            mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(mapped);
        const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
        if (aligned > start)
            munmap(mapped, aligned - start);
        const std::uintptr_t end = start + size + kHugePage;
        if (end > aligned + size)
            munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
#if defined(MADV_HUGEPAGE)
        // Only advice: without huge pages the mapping still works with small ones.
        madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
#endif
        return reinterpret_cast<void*>(aligned);
    }
    return ::operator new(bytes, std::align_val_t(alignment));
}

void vlDeallocateLargeArray(void* p, std::size_t bytes, std::size_t alignment) {
    if (!p)
        return;
    if (bytes >= kThreshold && alignment <= kHugePage) {
        munmap(p, mappedSize(bytes));
        return;
    }
    ::operator delete(p, std::align_val_t(alignment));
}
