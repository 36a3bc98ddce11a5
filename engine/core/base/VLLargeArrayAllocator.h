#pragma once

#include <cstddef>
#include <new>

// The allocator's untyped work. Throws std::bad_alloc when there is no memory; the size given back must be
// the size asked for.
void* vlAllocateLargeArray(std::size_t bytes, std::size_t alignment);
void vlDeallocateLargeArray(void* p, std::size_t bytes, std::size_t alignment);

// Allocates the large arrays that a frame walks from end to end (an atlas's quads, a batch's slots) on
// transparent huge pages where the system offers them: a 2 MiB page covers what 512 small ones would, so
// the walk spends fewer of the translation cache's entries on them. Arrays below 512 KiB come from the
// ordinary heap; a mapping works with small pages where the system has no huge ones.
template <class T>
class VLLargeArrayAllocator {
public:
    using value_type = T;

    VLLargeArrayAllocator() = default;
    template <class U>
    VLLargeArrayAllocator(const VLLargeArrayAllocator<U>&) {}

    T* allocate(std::size_t n) {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(vlAllocateLargeArray(n * sizeof(T), alignof(T)));
    }
    void deallocate(T* p, std::size_t n) { vlDeallocateLargeArray(p, n * sizeof(T), alignof(T)); }

    template <class U>
    bool operator==(const VLLargeArrayAllocator<U>&) const {
        return true;
    }
};
