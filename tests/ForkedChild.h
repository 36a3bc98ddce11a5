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
inline ChildEnd inChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        // A child that dies by its signal leaves no core file behind.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ChildEnd end;
    end.exited = WIFEXITED(status);
    end.status = end.exited ? WEXITSTATUS(status) : -1;
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return end;
}
