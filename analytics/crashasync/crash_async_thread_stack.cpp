#include "analytics/crashasync/crash_async_thread_stack.h"

#include "platform/core/ThreadHooks.h"

#include <csignal>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// A thread's own alternate stack, with a guard page below it so that a handler that outgrows it faults
// rather than writing over whatever lies beneath; released as the thread ends.
class ThreadStack {
public:
    ThreadStack() = default;
    ThreadStack(const ThreadStack&) = delete;
    ThreadStack& operator=(const ThreadStack&) = delete;
    ~ThreadStack() { release(); }

    void install() {
        if (_mapping)
            return;
        stack_t current{};
        if (sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_ONSTACK) ||
            (!(current.ss_flags & SS_DISABLE) && current.ss_size >= kCrashThreadStackSize))
            return;
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t length = kCrashThreadStackSize + page;
        void* mapping =
            mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (mapping == MAP_FAILED)
            return;
        stack_t stack{};
        stack.ss_sp = static_cast<char*>(mapping) + page;
        stack.ss_size = kCrashThreadStackSize;
        if (mprotect(mapping, page, PROT_NONE) != 0 || sigaltstack(&stack, nullptr) != 0) {
            munmap(mapping, length);
            return;
        }
        _mapping = mapping;
        _length = length;
        _stack = stack.ss_sp;
        _previous = current;
    }

private:
    void release() {
        if (!_mapping)
            return;
        // Only while it is still this thread's: a reporter may have set its own since.
        stack_t current{};
        if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) &&
            current.ss_sp == _stack) {
            stack_t previous = _previous;
            previous.ss_flags = (_previous.ss_flags & SS_DISABLE) ? SS_DISABLE : 0;
            sigaltstack(&previous, nullptr);
        }
        munmap(_mapping, _length);
        _mapping = nullptr;
    }

    void* _mapping = nullptr;
    std::size_t _length = 0;
    void* _stack = nullptr;
    stack_t _previous{};
};

thread_local ThreadStack tThreadStack;

} // namespace

void crash_async_thread_stacks_enable() {
    platform::ThreadHooks::add(&crash_async_thread_stack_install);
}

void crash_async_thread_stack_install() {
    tThreadStack.install();
}
