#pragma once

#include "engine/core/base/VLObjectWith2Params.h"

#include <functional>

namespace platform {
class DispatchQueue;
}

// Running a block on another thread: the thread is named by its queue (the main queue is the director's
// thread). Without waiting the call returns at once and the block runs in the thread's own time; waiting
// blocks the caller until the block has run. A wait aimed at the caller's own thread runs the block inline,
// since queueing it there and waiting could never finish.
void vlPerformBlock(platform::DispatchQueue& thread, std::function<void()> block, bool wait = false);
// The same with one object argument, retained until the block has run.
void vlPerformBlock(platform::DispatchQueue& thread, VLObjectWith2Params::Block block, Ref* object,
                    bool wait);

void vlExecuteBlock(const std::function<void()>& block);
void vlExecuteBlock2(VLObjectWith2Params* carrier);
