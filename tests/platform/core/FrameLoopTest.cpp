#include "platform/core/FrameLoop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using platform::FrameLoop;

// Populating is a hint: sizes of no whole page and ordinary ones leave the heap as usable as before.
TEST(FrameLoopTest, PopulatingTheHeapLeavesItUsableWhateverTheSize) {
    FrameLoop::keepFreedMemory();
    for (const std::size_t bytes : {std::size_t{0}, std::size_t{100}, std::size_t{3} << 20}) {
        SCOPED_TRACE(bytes);
        FrameLoop::populateHeap(bytes);
        auto* block = static_cast<std::uint8_t*>(std::malloc(std::size_t{1} << 20));
        ASSERT_NE(block, nullptr);
        std::memset(block, 7, std::size_t{1} << 20);
        EXPECT_EQ(block[(std::size_t{1} << 20) - 1], 7);
        std::free(block);
    }
}

} // namespace
