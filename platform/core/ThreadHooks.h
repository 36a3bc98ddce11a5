#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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
// A thread's first `enter` names it by its role (a queue's label): until it ends it is among the threads
// of ours `running()` lists, which a program's end checks (ProgramEnd), since a worker still running when
// the statics are destroyed reads them as they go.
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
    // The same as a thread of ours starts: the first call lists the thread under `role` (later calls keep
    // the first role).
    static void enter(std::string_view role);
    // The roles of the threads of ours that have entered and not yet ended, oldest first.
    static std::vector<std::string> running();
};

} // namespace platform
