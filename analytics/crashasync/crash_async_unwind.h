#pragma once

#include "analytics/crashasync/crash_async_thread_state.h"

#include <cstddef>
#include <cstdint>

// A thread's call stack as return addresses, walked by the unwind tables (.eh_frame) wherever code has
// them, so that frames of the C and C++ runtimes, built without frame pointers, are crossed like any
// other. Where a frame has no unwind table the walk goes on along frame pointers, every step checked
// against the thread's stack: inside it, upward, aligned, to an address above the first page; the first
// step that fails ends the walk, so that no junk frame is ever listed. A stack deeper than the room given
// keeps its innermost half and its outermost half: a runaway recursion shows both where it overflowed and
// where it began, down to the thread's entry. Everything here allocates nothing and takes no lock (the
// dynamic linker's lookup of unwind tables is lock-free on this C library), so it runs in a signal handler.

// The stack mapping that holds `sp` (its [low, high) range in /proc/self/maps); for a stack pointer that
// ran past its stack (into a thread stack's guard page, or below the main thread's stack, which could grow
// no further), the part of that stack that can be read: the first readable mapping above it, within 1 MiB.
// False when there is none.
bool crash_async_stack_bounds(std::uint64_t sp, std::uint64_t* low, std::uint64_t* high);

// Frame-pointer steps from `framePointer` within [low, high), after frames that were already walked:
// appends return addresses to `frames` from index `count`; answers the new count.
std::size_t crash_async_walk_frame_pointers(std::uint64_t framePointer, std::uint64_t low, std::uint64_t high,
                                            std::uint64_t* frames, std::size_t count, std::size_t capacity);

// The calling thread's frames, from its caller's caller on: frame 0 is the return address into the
// function that called the one calling this.
std::size_t crash_async_unwind_from_caller(std::uint64_t* frames, std::size_t capacity);

// The frames of the thread a signal interrupted, from the interrupted instruction (frame 0, the state's
// program counter) outward. Called on that thread, inside its signal handler. A function that the
// interrupted one was reached from by a tail call (it jumped there as its last act, leaving no frame of its
// own, as the C library's pthread_kill does on the way from raise) is listed between them, as a debugger
// that sees the tail call lists it: at the address just past its jump.
std::size_t crash_async_unwind_from_signal(const crash_async_thread_state& interrupted, std::uint64_t* frames,
                                           std::size_t capacity);

// The tail call between a return address and the function the call that precedes it led to: when the
// instruction before `returnAddress` is a direct call to a function other than the one starting at
// `function`, and that function's own code holds a direct jump to the start of `function`, the address just
// past that jump; 0 otherwise (an indirect call, a call straight to `function`, no such jump, an unknown
// processor). Reads code through crash_async_read: safe in a signal handler.
std::uint64_t crash_async_tail_call_site(std::uint64_t returnAddress, std::uint64_t function);
