#pragma once

#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// How a forked child ended: exited with a status, or killed by a signal.
struct ChildEnd {
    bool exited = false;
    int status = -1;
    int signal = 0;
};

// Runs `body` in a forked child and waits for it: for what belongs to the whole process (signal actions, a
// crash reporter enabled once per process) and for crashes. The body's result is the child's exit status.
// `meanwhile` runs in the parent once the child is on its way: a thread the parent starts before the fork
// (a loopback service, say) could hold a lock of the allocator's that the child would then wait for forever.
inline ChildEnd inChild(const std::function<int()>& body, const std::function<void()>& meanwhile = {}) {
    const pid_t child = ::fork();
    if (child == 0) {
        // A child that dies by its signal leaves no core file behind.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::_exit(body());
    }
    if (meanwhile)
        meanwhile();
    int status = 0;
    ::waitpid(child, &status, 0);
    ChildEnd end;
    end.exited = WIFEXITED(status);
    end.status = end.exited ? WEXITSTATUS(status) : -1;
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return end;
}
