#pragma once

// Storage for crash-time state that must outlive the process's exit: its destructor never runs, so a signal
// handler still installed while the exit runs the program's destructors (or after them) finds its stack, its
// lists and its records whole. The memory is reachable from static storage to the end, so leak checkers
// count none of it.
//
// The constructor is constexpr where T's is, so that a namespace-scope object is constant-initialised and
// valid before any code of the program runs.
template <typename T>
union crash_async_immortal {
    T value;
    constexpr crash_async_immortal() : value() {}
    ~crash_async_immortal() {}
    crash_async_immortal(const crash_async_immortal&) = delete;
    crash_async_immortal& operator=(const crash_async_immortal&) = delete;
};
