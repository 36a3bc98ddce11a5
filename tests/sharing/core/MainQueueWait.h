#pragma once

#include "platform/core/DispatchQueue.h"

#include <chrono>
#include <thread>

// Drains the main queue until `done` holds: the replies, delayed calls and job ends that a sharing test
// waits for all arrive there. There is no time limit, since a slow machine only makes the wait longer; a
// wait that never ends is the test watchdog's to name. A drain that found nothing to run naps, so that the
// network and job threads waited for get the one core of a pinned run.
template <class Done>
void drainMainQueueUntil(Done&& done) {
    while (!done())
        if (platform::DispatchQueue::main().drain() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
