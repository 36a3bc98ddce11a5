#pragma once

#include <cstddef>
#include <mutex>

// Blocks of one size and alignment, carved in order from 2 MiB chunks on transparent huge pages (see
// VLLargeArrayAllocator) and reused through a free list. Thousands of small objects that a frame touches one
// line of each (sprites) then share a few huge pages instead of spreading over hundreds of small ones, each
// costing a miss in the translation cache. Chunks are kept for reuse, never given back. Thread-safe.
class VLBlockPool {
public:
    static constexpr std::size_t kChunkBytes = std::size_t(2) << 20;

    // `alignment` is a power of two, at most 4 KiB; the block size is rounded up to it.
    VLBlockPool(std::size_t blockSize, std::size_t alignment);
    VLBlockPool(const VLBlockPool&) = delete;
    VLBlockPool& operator=(const VLBlockPool&) = delete;

    // Throws std::bad_alloc when there is no memory.
    void* allocate();
    // A block this pool handed out.
    void deallocate(void* block);
    std::size_t blockSize() const { return _blockSize; }

private:
    struct FreeBlock {
        FreeBlock* next;
    };

    std::mutex _mutex;
    std::size_t _blockSize;
    FreeBlock* _free = nullptr;
    // What is left of the newest chunk to carve.
    char* _next = nullptr;
    char* _end = nullptr;
};
