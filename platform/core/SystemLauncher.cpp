/*
 * Finds programs on PATH and starts them detached from the game. start() asks the fake first if
 * one is set; otherwise it resolves the program with findOnPath() and hands the path to launch(),
 * which forks twice. findOnPath() and launch() themselves do not look at the fake. The fake sits
 * behind one mutex, and its functions are called on a copy.
 */
#include "platform/core/SystemLauncher.h"

#include "platform/core/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

std::mutex& fakeLock() {
    static std::mutex lock;
    return lock;
}

std::optional<SystemLauncher::Fake>& installedFake() {
    static std::optional<SystemLauncher::Fake> fake;
    return fake;
}

// Returns a copy so that the fake's functions run without the lock held; one that called setFake()
// or clearFake() would otherwise deadlock.
std::optional<SystemLauncher::Fake> currentFake() {
    std::lock_guard lock(fakeLock());
    return installedFake();
}

} // namespace

std::string SystemLauncher::findOnPath(std::string_view program) {
    if (program.empty())
        return {};
    if (program.find('/') != std::string_view::npos)
        return ::access(std::string(program).c_str(), X_OK) == 0 ? std::string(program) : std::string();
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        // Without a colon the folder above is the whole rest, and the loop ends after it.
        // "/usr/bin::/bin" gives "/usr/bin", an empty entry that is skipped, and "/bin".
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (folder.empty())
            continue;
        std::string candidate = std::string(folder) + "/" + std::string(program);
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

bool SystemLauncher::isOnPath(std::string_view program) {
    if (const std::optional<Fake> fake = currentFake())
        return fake->isOnPath && fake->isOnPath(program);
    return !findOnPath(program).empty();
}

bool SystemLauncher::start(const Arguments& arguments) {
    if (arguments.empty())
        return false;
    if (const std::optional<Fake> fake = currentFake())
        return fake->start && fake->start(arguments);
    const std::string program = findOnPath(arguments.front());
    if (program.empty()) {
        Log::info("launcher: no %s on this machine", arguments.front().c_str());
        return false;
    }
    if (!launch(program, arguments))
        return false;
    Log::info("launcher: started %s", program.c_str());
    return true;
}

bool SystemLauncher::launch(const std::string& program, const Arguments& arguments) {
    // Made before the fork: after it, only async-signal-safe calls may run in the child.
    std::vector<char*> argv;
    // The pointers refer to the strings in `arguments`, which must stay unchanged until the fork;
    // execv needs the closing null.
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        Log::error("launcher: cannot start %s: %s", program.c_str(), std::strerror(errno));
        return false;
    }
    if (child == 0) {
        ::setsid();
        // The second fork lets the child exit at once, and the orphaned grandchild is reaped by
        // init or a subreaper. _exit() skips the exit handlers and stream flushing, which belong
        // to the game's own process.
        const pid_t grandchild = ::fork();
        if (grandchild != 0)
            ::_exit(grandchild < 0 ? 1 : 0);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    // The status is that of the child in between and tells only whether the second fork worked. A
    // failed exec ends the grandchild with 127, which is not seen here, so launch() still returns
    // true.
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Log::error("launcher: cannot start %s", program.c_str());
        return false;
    }
    return true;
}

void SystemLauncher::setFake(Fake fake) {
    std::lock_guard lock(fakeLock());
    installedFake() = std::move(fake);
}

void SystemLauncher::clearFake() {
    std::lock_guard lock(fakeLock());
    installedFake().reset();
}

} // namespace platform
