#include "platform/core/ThreadHooks.h"

#include <atomic>
#include <mutex>

namespace platform {

namespace {

// Written once each, in order, before the count that publishes them.
constinit std::atomic<ThreadHooks::Hook> gHooks[ThreadHooks::kMaxHooks] = {};
constinit std::atomic<std::size_t> gHookCount{0};
constinit std::mutex gAdding;
// How many of the hooks the calling thread has run.
constinit thread_local std::size_t tHooksRun = 0;

} // namespace

bool ThreadHooks::add(Hook hook) {
    const std::lock_guard lock(gAdding);
    const std::size_t count = gHookCount.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < count; ++i)
        if (gHooks[i].load(std::memory_order_relaxed) == hook)
            return true;
    if (count == kMaxHooks)
        return false;
    gHooks[count].store(hook, std::memory_order_relaxed);
    gHookCount.store(count + 1, std::memory_order_release);
    return true;
}

void ThreadHooks::enter() {
    const std::size_t count = gHookCount.load(std::memory_order_acquire);
    while (tHooksRun < count)
        gHooks[tHooksRun++].load(std::memory_order_relaxed)();
}

} // namespace platform
