#pragma once

#include <cstddef>

// Alternate signal stacks for the threads the game starts. A signal handler runs on the stack of the thread
// that faulted unless that thread has an alternate stack, and a thread whose stack overflowed has no room
// left for a handler: without one, the process dies with no report. Once a crash reporter switches them
// on, every thread the platform starts (its dispatch and operation queues' workers and the rest, see
// platform::ThreadHooks) gets a stack of its own as it starts, or before its next task when it was running
// already, unless the alternate stack it has is as large. The thread gives the stack back as it ends, and
// puts back the smaller one it had before (a sanitizer's own).

// Large enough for either reporter's handler, or for both in turn.
inline constexpr std::size_t kCrashThreadStackSize = 131072;

// Switches them on for every platform thread from now on; the calling thread keeps the stack it has (a
// reporter gives its own thread one as it installs its handlers). Repeated calls change nothing.
void crash_async_thread_stacks_enable();
// Gives the calling thread an alternate stack, unless the one it has is as large already.
void crash_async_thread_stack_install();
