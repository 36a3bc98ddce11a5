#include "engine/core/base/VLLargeArrayAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Entry {
    float x, y, z;
    std::uint32_t tag;
};

std::uintptr_t addressOf(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

// Arrays on either side of the threshold keep their contents through growth from small to large and back,
// and a large one starts on a huge page boundary so that its first huge page is not shared.
TEST(VLLargeArrayAllocatorTest, ArraysKeepTheirContentsAcrossTheThreshold) {
    std::vector<Entry, VLLargeArrayAllocator<Entry>> entries;
    std::uint32_t next = 0;
    for (std::size_t size : {std::size_t(100), std::size_t(40000), std::size_t(200000), std::size_t(50)}) {
        while (entries.size() < size) {
            entries.push_back({float(next), -float(next), 0.5f, next});
            ++next;
        }
        entries.resize(size);
        entries.shrink_to_fit();
        for (std::size_t i = 0; i < entries.size(); ++i)
            ASSERT_EQ(entries[i].tag, i) << "at " << size;
        if (size * sizeof(Entry) >= (std::size_t(512) << 10))
            EXPECT_EQ(addressOf(entries.data()) % (std::size_t(2) << 20), 0u) << size;
        else
            EXPECT_EQ(addressOf(entries.data()) % alignof(Entry), 0u) << size;
    }
    // A large array's last element can be written right up to its end (the mapping covers it).
    std::vector<double, VLLargeArrayAllocator<double>> large(std::size_t(3) << 17, 1.0);
    large.back() = 2.0;
    EXPECT_EQ(large.front() + large.back(), 3.0);
    // Copies and moves go through the same allocator.
    auto copy = large;
    EXPECT_EQ(copy.back(), 2.0);
    auto moved = std::move(copy);
    EXPECT_EQ(moved.size(), large.size());
}

} // namespace
