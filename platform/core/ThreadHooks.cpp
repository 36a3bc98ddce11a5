#include "platform/core/ThreadHooks.h"

#include <atomic>
#include <mutex>
#include <string>

namespace platform {

namespace {

// Written once each, in order, before the count that publishes them.
constinit std::atomic<ThreadHooks::Hook> gHooks[ThreadHooks::kMaxHooks] = {};
constinit std::atomic<std::size_t> gHookCount{0};
constinit std::mutex gAdding;
// How many of the hooks the calling thread has run.
constinit thread_local std::size_t tHooksRun = 0;

// The threads of ours running: a list through their own thread_local entries, each of which takes itself
// out as its thread ends. The lock and the head are constant-initialised and need no destruction, so that
// a thread ending during the process's exit still finds them.
struct LiveThread {
    std::string role;
    LiveThread* previous = nullptr;
    LiveThread* next = nullptr;
    bool listed = false;

    ~LiveThread();
};

constinit std::mutex gLiveLock;
constinit LiveThread* gLiveHead = nullptr;
constinit LiveThread* gLiveTail = nullptr;

LiveThread::~LiveThread() {
    if (!listed)
        return;
    const std::lock_guard lock(gLiveLock);
    (previous ? previous->next : gLiveHead) = next;
    (next ? next->previous : gLiveTail) = previous;
}

thread_local LiveThread tLiveThread;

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

void ThreadHooks::enter(std::string_view role) {
    LiveThread& self = tLiveThread;
    if (!self.listed) {
        self.role = role;
        const std::lock_guard lock(gLiveLock);
        self.previous = gLiveTail;
        (gLiveTail ? gLiveTail->next : gLiveHead) = &self;
        gLiveTail = &self;
        self.listed = true;
    }
    enter();
}

std::vector<std::string> ThreadHooks::running() {
    std::vector<std::string> roles;
    const std::lock_guard lock(gLiveLock);
    for (const LiveThread* thread = gLiveHead; thread; thread = thread->next)
        roles.push_back(thread->role);
    return roles;
}

} // namespace platform
