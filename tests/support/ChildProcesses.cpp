// The children of a test program end with it, and a case run in a fresh process (FreshProcess) tells the
// test that started it how it went. A child left running past its program would hold on to its files, its
// ports and its core for good, and no later run would name it.
#include "ForkedChild.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <utility>

namespace {

// A child that the test program's main thread forks ends with the program, whatever ends it. The kernel
// ties the signal to the thread that forked, so a child of another thread, which may end before the child
// does, is left to the watchdog (TestWatchdog.cpp), which ends every child before it ends its program. So is
// a child's own child: a program that detaches what it starts (a fork whose child forks again and ends)
// keeps doing so.
const pid_t testProgram = ::getpid();
thread_local pid_t tForkingProcess = 0;
thread_local bool tTied = false;

void beforeFork() {
    tForkingProcess = ::getpid();
    tTied = tForkingProcess == testProgram && ::gettid() == tForkingProcess;
}

// Between a fork and an exec a child may only make system calls, as these are.
void inForkedChild() {
    if (!tTied)
        return;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != tForkingProcess)
        ::_exit(1); // the parent ended before the tie was made
}

// Writes each step of the case this fresh process was started for into its outcome's file, in the form
// runInAFreshProcess reads. Only this process writes: a death test's forked child of the case, which runs
// these listeners too, does not.
class FreshCaseOutcome : public testing::EmptyTestEventListener {
public:
    FreshCaseOutcome(std::string testCase, int descriptor)
        : _case(std::move(testCase)), _descriptor(descriptor), _process(::getpid()) {}

    void OnTestStart(const testing::TestInfo& test) override {
        _recording = std::string(test.test_suite_name()) + "." + test.name() == _case;
        record("began");
    }
    void OnTestPartResult(const testing::TestPartResult& result) override {
        if (result.skipped())
            record("skipped", &result);
        else if (result.failed())
            record("failed", &result);
    }
    void OnTestEnd(const testing::TestInfo&) override {
        record("ended");
        _recording = false;
    }

private:
    void record(const char* kind, const testing::TestPartResult* result = nullptr) {
        if (!_recording || ::getpid() != _process)
            return;
        std::string entry(kind);
        entry.push_back('\0');
        if (result && result->file_name())
            entry += result->file_name();
        entry.push_back('\0');
        entry += std::to_string(result ? result->line_number() : 0);
        entry.push_back('\0');
        if (result)
            entry += result->message();
        entry.push_back('\0');
        for (std::size_t written = 0; written < entry.size();) {
            const ssize_t n = ::write(_descriptor, entry.data() + written, entry.size() - written);
            if (n <= 0)
                return;
            written += static_cast<std::size_t>(n);
        }
    }

    std::string _case;
    int _descriptor;
    pid_t _process;
    bool _recording = false;
};

// The outcome's descriptor named by the environment, when it is the memory file runInAFreshProcess made; -1
// otherwise (a number that a death test's child of the case, say, inherited without the file).
int freshOutcomeDescriptor() {
    const char* named = std::getenv(kFreshOutcomeVariable);
    if (!named)
        return -1;
    const int descriptor = std::atoi(named);
    char target[256] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    const std::string expected = std::string("/memfd:") + kFreshOutcomeName;
    if (length <= 0 || std::string(target, static_cast<std::size_t>(length)).rfind(expected, 0) != 0)
        return -1;
    return descriptor;
}

// Before main, and before any thread: the environment has no lock of its own.
const bool childProcessesTied = [] {
    ::pthread_atfork(beforeFork, nullptr, inForkedChild);
    // A fresh process ends with the one that started it, as a forked child does.
    if (const char* parent = std::getenv(kFreshParentVariable)) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != static_cast<pid_t>(std::atol(parent)))
            ::_exit(1);
        ::unsetenv(kFreshParentVariable);
    }
    const int outcome = freshOutcomeDescriptor();
    const char* testCase = std::getenv(kFreshCaseVariable);
    if (outcome >= 0 && testCase) {
        // Its own children (a death test's, a nested fresh process) neither inherit nor name it.
        ::fcntl(outcome, F_SETFD, FD_CLOEXEC);
        // GoogleTest owns its listeners and deletes them as the program ends.
        testing::UnitTest::GetInstance()->listeners().Append(new FreshCaseOutcome(testCase, outcome));
    }
    ::unsetenv(kFreshOutcomeVariable);
    return true;
}();

} // namespace
