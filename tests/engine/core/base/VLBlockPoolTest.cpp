#include "engine/core/base/VLBlockPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

std::uintptr_t address(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

// Blocks over several chunks are aligned, never overlap, keep what was written into them, and a freed block
// is handed out again before new memory is carved.
TEST(VLBlockPoolTest, BlocksAreDistinctAlignedAndReused) {
    VLBlockPool pool(700, 64);
    EXPECT_EQ(pool.blockSize(), 704u);
    const std::size_t count = 3 * VLBlockPool::kChunkBytes / pool.blockSize() + 5;
    std::vector<unsigned char*> blocks;
    for (std::size_t i = 0; i < count; ++i) {
        auto* block = static_cast<unsigned char*>(pool.allocate());
        ASSERT_EQ(address(block) % 64, 0u);
        std::memset(block, int(i % 251), pool.blockSize());
        blocks.push_back(block);
    }
    for (std::size_t i = 0; i < count; ++i)
        ASSERT_TRUE(std::all_of(blocks[i], blocks[i] + pool.blockSize(),
                                [&](unsigned char c) { return c == i % 251; }))
            << "block " << i << " was overwritten";
    std::vector<unsigned char*> sorted = blocks;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 1; i < sorted.size(); ++i)
        ASSERT_GE(address(sorted[i]) - address(sorted[i - 1]), pool.blockSize());

    pool.deallocate(blocks[7]);
    pool.deallocate(blocks[3]);
    EXPECT_EQ(pool.allocate(), blocks[3]);
    EXPECT_EQ(pool.allocate(), blocks[7]);
    pool.deallocate(nullptr);
    for (unsigned char* block : blocks)
        pool.deallocate(block);
}

// Threads taking and giving back blocks at once never get the same block twice.
TEST(VLBlockPoolTest, ThreadsNeverShareABlock) {
    VLBlockPool pool(48, 16);
    constexpr int kThreads = 4, kRounds = 2000;
    std::vector<std::thread> threads;
    std::vector<int> clashes(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            std::vector<std::uint32_t*> held;
            for (int round = 0; round < kRounds; ++round) {
                auto* block = static_cast<std::uint32_t*>(pool.allocate());
                block[0] = std::uint32_t(t);
                block[1] = std::uint32_t(round);
                held.push_back(block);
                if (round % 3 == 2) {
                    for (std::uint32_t* b : held)
                        clashes[t] += b[0] != std::uint32_t(t);
                    for (std::uint32_t* b : held)
                        pool.deallocate(b);
                    held.clear();
                }
            }
            for (std::uint32_t* b : held)
                pool.deallocate(b);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(clashes[t], 0) << "thread " << t;
}

} // namespace
