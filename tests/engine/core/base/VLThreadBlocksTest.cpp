#include "engine/core/base/VLThreadBlocks.h"

#include "platform/core/AutoreleasePool.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/RefPtr.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>

namespace {

TEST(VLThreadBlocksTest, WithoutWaitTheCallReturnsBeforeTheBlockRuns) {
    auto worker = platform::DispatchQueue::serial("test.blocks");
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::atomic<bool> ran{false};
    vlPerformBlock(*worker, [&] {
        opened.wait();
        ran = true;
    });
    EXPECT_FALSE(ran) << "the caller was not held up";
    gate.set_value();
    vlPerformBlock(
        *worker, [] {}, true);
    EXPECT_TRUE(ran);
}

TEST(VLThreadBlocksTest, WaitOntoTheCallersOwnThreadRunsInline) {
    bool ran = false;
    vlPerformBlock(
        platform::DispatchQueue::main(), [&] { ran = true; }, true);
    EXPECT_TRUE(ran);
    auto worker = platform::DispatchQueue::serial("test.blocks.inline");
    bool nested = false;
    vlPerformBlock(
        *worker,
        [&] {
            vlPerformBlock(
                *worker, [&] { nested = true; }, true);
        },
        true);
    EXPECT_TRUE(nested);
}

TEST(VLThreadBlocksTest, ArgumentOutlivesTheSendersReference) {
    class Payload : public Ref {};
    auto worker = platform::DispatchQueue::serial("test.blocks.arg");
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::atomic<unsigned> seenCount{0};
    {
        AutoreleasePool pool;
        RefPtr<Payload> payload = RefPtr<Payload>::make();
        vlPerformBlock(
            *worker,
            [&](Ref* object) {
                opened.wait();
                seenCount = object->retainCount();
            },
            payload.get(), false);
        payload.reset(); // the sender's own reference goes before the block runs
    }
    gate.set_value();
    vlPerformBlock(
        *worker, [] {}, true);
    EXPECT_EQ(seenCount.load(), 1u) << "the carrier alone kept it alive";
}

} // namespace
