#include "platform/core/SystemLauncher.h"

#include "platform/core/Log.h"
#include "platform/core/ThreadHooks.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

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

std::optional<SystemLauncher::Fake> currentFake() {
    std::lock_guard lock(fakeLock());
    return installedFake();
}

// The child's standard streams go to /dev/null, so a chatty program cannot write into the game's log.
bool spawn(const std::string& program, const SystemLauncher::Arguments& arguments, pid_t& pid) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    const int result = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        Log::error("launcher: cannot start %s: %s", program.c_str(), std::strerror(result));
        return false;
    }
    return true;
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
    pid_t pid = 0;
    if (!spawn(program, arguments, pid))
        return false;
    // The program may run for as long as the player keeps its window; its exit is collected out of the
    // game's way.
    std::thread([pid] {
        ThreadHooks::enter();
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    Log::info("launcher: started %s", program.c_str());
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
