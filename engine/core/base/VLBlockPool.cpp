/*
 * Hands out equal blocks under a lock, taking the most recently freed one first and carving a
 * chunk only when none is free.
 */
#include "engine/core/base/VLBlockPool.h"

#include "engine/core/base/VLLargeArrayAllocator.h"

#include <algorithm>
#include <new>

// A freed block stores the list's link in itself, so it must hold at least a pointer; 20 bytes at
// alignment 16 become 32.
VLBlockPool::VLBlockPool(std::size_t blockSize, std::size_t alignment)
    : _blockSize((std::max(blockSize, sizeof(FreeBlock)) + alignment - 1) / alignment * alignment) {}

void* VLBlockPool::allocate() {
    std::lock_guard lock(_mutex);
    if (FreeBlock* block = _free) {
        _free = block->next;
        return block;
    }
    if (_blockSize > kChunkBytes)
        throw std::bad_alloc();
    // Both pointers start null, so the first call also maps a chunk.
    if (static_cast<std::size_t>(_end - _next) < _blockSize) {
        // A chunk is an array above the allocator's threshold: it lands on a huge page of its own.
        _next = static_cast<char*>(vlAllocateLargeArray(kChunkBytes, alignof(std::max_align_t)));
        _end = _next + kChunkBytes;
    }
    void* block = _next;
    _next += _blockSize;
    return block;
}

void VLBlockPool::deallocate(void* block) {
    if (!block)
        return;
    std::lock_guard lock(_mutex);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = _free;
    _free = freed;
}
