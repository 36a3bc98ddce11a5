#pragma once

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

// How a forked child ended: exited with a status, or killed by a signal.
struct ChildEnd {
    bool exited = false;
    int status = -1;
    int signal = 0;
};

// Waits for `child` to end; one still running after `limit` is killed (and ends by SIGKILL), so that a child
// that hangs (one forked beside threads may find a lock held for good) fails its test instead of holding up
// the whole program, and ctest with it.
inline ChildEnd waitForChild(pid_t child, std::chrono::seconds limit = std::chrono::seconds(120)) {
    ChildEnd end;
    if (child <= 0)
        return end;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "a child process still ran after " << limit.count() << " s and was killed";
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    end.exited = WIFEXITED(status);
    end.status = end.exited ? WEXITSTATUS(status) : -1;
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return end;
}

// Runs `body` in a forked child and waits for it: for what belongs to the whole process (signal actions, a
// crash reporter enabled once per process) and for crashes. The body's result is the child's exit status.
// Only where no thread but the test's own is at work: in a suite that owns its process (OwnProcess) or a
// program whose tests leave no thread running. A child forked beside working threads finds their queues
// without the threads and may find their locks held for good (FreshProcess below serves those programs).
// The watchdog's thread, in every test program, is no such thread: from before the first test it waits,
// holding nothing the child takes, and the child ends through _exit, which leaves the watchdog alone.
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
    return waitForChild(child);
}

// This process's environment with `changes` ("NAME=value") in place of the variables they name.
inline std::vector<std::string> environmentWith(const std::vector<std::string>& changes) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view variable(*entry);
        const bool replaced = std::any_of(changes.begin(), changes.end(), [&](const std::string& change) {
            return variable.starts_with(change.substr(0, change.find('=') + 1));
        });
        if (!replaced)
            variables.emplace_back(variable);
    }
    variables.insert(variables.end(), changes.begin(), changes.end());
    return variables;
}

// `words` as an exec call takes them, ending in a null pointer; it points into `words`.
inline std::vector<char*> execList(std::vector<std::string>& words) {
    std::vector<char*> list;
    for (std::string& word : words)
        list.push_back(word.data());
    list.push_back(nullptr);
    return list;
}

// -- A case in a fresh process of this program

// The variable that names the one case a fresh process was started for ("Suite.Case").
inline constexpr const char* kFreshCaseVariable = "WAKELOOP_TEST_FRESH_CASE";

// Whether the running case is the one this process was started for by FreshProcess. Such a case runs only
// there (elsewhere it skips itself) and then leaves no core file if it dies by its signal:
//
//     TEST(CrashChild, Segfaults) {
//         if (!inFreshProcess())
//             GTEST_SKIP() << "started by another test";
//         ...
//     }
inline bool inFreshProcess() {
    const char* named = std::getenv(kFreshCaseVariable);
    const ::testing::TestInfo* running = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!named || !running ||
        std::string(running->test_suite_name()) + "." + running->name() != std::string_view(named))
        return false;
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    return true;
}

// One case of this program run in a new process of its own: spawned and at once replaced by a fresh copy of
// the program, so that the case starts with none of the test's singletons, threads or signal actions, and
// no lock that another thread held at the fork. For what belongs to a whole process (signal actions, a crash
// reporter enabled once, a crash) in programs whose tests leave threads running. The case inherits the
// environment (the test's folders included) with `environment` ("NAME=value") on top, and the descriptors
// not marked close-on-exec.
class FreshProcess {
public:
    explicit FreshProcess(const std::string& testCase, const std::vector<std::string>& environment = {}) {
        std::vector<std::string> changes{std::string(kFreshCaseVariable) + "=" + testCase};
        changes.insert(changes.end(), environment.begin(), environment.end());
        std::vector<std::string> variables = environmentWith(changes);
        std::vector<std::string> words{"/proc/self/exe", "--gtest_filter=" + testCase, "--gtest_brief=1"};
        const std::vector<char*> argv = execList(words);
        const std::vector<char*> envp = execList(variables);
        if (::posix_spawn(&_pid, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data()) != 0)
            _pid = -1;
    }
    ~FreshProcess() {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
    }
    FreshProcess(const FreshProcess&) = delete;
    FreshProcess& operator=(const FreshProcess&) = delete;

    bool started() const { return _pid > 0; }
    pid_t pid() const { return _pid; }

    // How the case ended; one still running after `limit` is killed (see waitForChild).
    ChildEnd wait(std::chrono::seconds limit = std::chrono::seconds(120)) {
        return waitForChild(std::exchange(_pid, -1), limit);
    }
    // Ends the case now with `signal`, and how it ended.
    ChildEnd stop(int signal = SIGKILL) {
        if (_pid > 0)
            ::kill(_pid, signal);
        return wait();
    }

private:
    pid_t _pid = -1;
};
