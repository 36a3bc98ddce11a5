#pragma once

#include <cstddef>

namespace platform {

// Work a library asks to be done on every thread the game starts: a crash reporter gives each one an
// alternate signal stack of its own, so that a thread whose stack overflowed can still be reported. The
// threads the platform starts (its dispatch and operation queues' workers, the HTTP client's, the route
// monitor's, a launcher's waiter) and the game's own call `enter()` as they start and before each task, so
// that a thread already running when a hook is added takes the hook up before its next task.
//
// Each hook runs once on each thread; what it sets up there it releases itself when the thread ends (in a
// thread_local's destructor). Hooks are never removed: they serve what stays on for the rest of the process.
//
//     platform::ThreadHooks::add(&giveThisThreadAnAlternateStack);
class ThreadHooks {
public:
    using Hook = void (*)();
    static constexpr std::size_t kMaxHooks = 8;

    // Adds a hook for every thread from now on; a hook added before is not added again. False when
    // kMaxHooks are there already.
    static bool add(Hook hook);
    // Runs, on the calling thread, the hooks it has not run yet: one atomic load when it has run them all.
    static void enter();
};

} // namespace platform
