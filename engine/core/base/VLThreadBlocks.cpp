/*
 * Passes a callable, with or without an object argument, to a dispatch queue and either waits for
 * it or returns at once.
 */
#include "engine/core/base/VLThreadBlocks.h"

#include "platform/core/DispatchQueue.h"

void vlExecuteBlock(const std::function<void()>& block) {
    if (block)
        block();
}

void vlExecuteBlock2(VLObjectWith2Params* carrier) {
    if (carrier && carrier->block())
        carrier->block()(carrier->param());
}

void vlPerformBlock(platform::DispatchQueue& thread, std::function<void()> block, bool wait) {
    if (!block)
        return;
    // The queue's sync runs inline when the caller is already on that queue.
    if (wait)
        thread.sync([&block] { vlExecuteBlock(block); });
    else
        thread.async([block = std::move(block)] { vlExecuteBlock(block); });
}

void vlPerformBlock(platform::DispatchQueue& thread, VLObjectWith2Params::Block block, Ref* object,
                    bool wait) {
    // The carrier holds the block and its argument together. The asynchronous lambda copies the
    // RefPtr to keep it alive, while the waiting one can borrow it from this frame.
    RefPtr<VLObjectWith2Params> carrier = RefPtr<VLObjectWith2Params>::make(std::move(block), object);
    if (wait)
        thread.sync([&carrier] { vlExecuteBlock2(carrier.get()); });
    else
        thread.async([carrier] { vlExecuteBlock2(carrier.get()); });
}
