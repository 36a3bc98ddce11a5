#pragma once

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

// How a forked child ended: exited with a status, or killed by a signal.
struct ChildEnd {
    bool exited = false;
    int status = -1;
    int signal = 0;
};

// Waits for `child` to end, however long it takes: a child that hangs holds up its test until the watchdog
// (tests/support/TestWatchdog.cpp) ends the program, and the child with it.
inline ChildEnd waitForChild(pid_t child) {
    ChildEnd end;
    if (child <= 0)
        return end;
    int status = 0;
    pid_t waited = -1;
    while ((waited = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    if (waited != child)
        return end;
    end.exited = WIFEXITED(status);
    end.status = end.exited ? WEXITSTATUS(status) : -1;
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return end;
}

// Runs `body` in a forked child and waits for it: for what belongs to the whole process (signal actions, a
// crash reporter enabled once per process) and for crashes. The body's result is the child's exit status.
// Only where no thread but the test's own is at work: in a test that owns its process (OWN_PROCESS below)
// or a program whose tests leave no thread running. A child forked beside working threads finds their queues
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
// The process that started a fresh one, which ends with it (tests/support/ChildProcesses.cpp).
inline constexpr const char* kFreshParentVariable = "WAKELOOP_TEST_FRESH_PARENT";
// The descriptor, a memory file of that name, in which a fresh case writes how it went, for OWN_PROCESS.
inline constexpr const char* kFreshOutcomeVariable = "WAKELOOP_TEST_FRESH_OUTCOME";
inline constexpr const char* kFreshOutcomeName = "wakeloop-fresh-outcome";

// The running case as a filter names it ("Suite.Case"); empty between cases.
inline std::string runningCase() {
    const ::testing::TestInfo* running = ::testing::UnitTest::GetInstance()->current_test_info();
    return running ? std::string(running->test_suite_name()) + "." + running->name() : std::string();
}

// Whether this process runs no other case than the running one, and that once, as ctest runs an OwnProcess
// case: a repeat would find what the first run left in the process.
inline bool runsAlone() {
    return ::testing::UnitTest::GetInstance()->test_to_run_count() == 1 && GTEST_FLAG_GET(repeat) == 1;
}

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
    if (!named || runningCase() != named)
        return false;
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    return true;
}

// One case of this program run in a new process of its own: spawned and at once replaced by a fresh copy of
// the program, so that the case starts with none of the test's singletons, threads or signal actions, and
// no lock that another thread held at the fork. For what belongs to a whole process (signal actions, a
// crash reporter enabled once, a crash) in programs whose tests leave threads running. The case inherits the
// environment (the test's folders included) with `environment` ("NAME=value") on top, and the descriptors
// not marked close-on-exec; `output` and `errors`, when given, take its standard output and error. It ends
// with this process, however this one ends.
class FreshProcess {
public:
    explicit FreshProcess(const std::string& testCase, const std::vector<std::string>& environment = {},
                          int output = -1, int errors = -1) {
        std::vector<std::string> changes{std::string(kFreshCaseVariable) + "=" + testCase,
                                         std::string(kFreshParentVariable) + "=" +
                                             std::to_string(::getpid())};
        changes.insert(changes.end(), environment.begin(), environment.end());
        std::vector<std::string> variables = environmentWith(changes);
        // A sharded run's split would split the fresh process's one case too, and in every shard but one
        // the process would run nothing: the case runs unsharded.
        std::erase_if(variables, [](const std::string& variable) {
            return variable.starts_with("GTEST_TOTAL_SHARDS=") || variable.starts_with("GTEST_SHARD_INDEX=");
        });
        std::vector<std::string> words{"/proc/self/exe", "--gtest_filter=" + testCase, "--gtest_brief=1",
                                       "--gtest_repeat=1"};
        const std::vector<char*> argv = execList(words);
        const std::vector<char*> envp = execList(variables);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        if (output >= 0)
            ::posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
        if (errors >= 0)
            ::posix_spawn_file_actions_adddup2(&actions, errors, STDERR_FILENO);
        if (::posix_spawn(&_pid, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data()) != 0)
            _pid = -1;
        ::posix_spawn_file_actions_destroy(&actions);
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

    // How the case ended, once it has (see waitForChild).
    ChildEnd wait() { return waitForChild(std::exchange(_pid, -1)); }
    // Ends the case now with `signal`, and how it ended.
    ChildEnd stop(int signal = SIGKILL) {
        if (_pid > 0)
            ::kill(_pid, signal);
        return wait();
    }

private:
    pid_t _pid = -1;
};

// A pipe whose writing end, and only that, a process started after it inherits (a FreshProcess, say, given
// `variable` to find it): the test reads what the process tells, up to the process's end.
class InheritedPipe {
public:
    InheritedPipe() {
        if (::pipe2(_ends, O_CLOEXEC) != 0)
            _ends[0] = _ends[1] = -1;
        else
            ::fcntl(_ends[1], F_SETFD, 0);
    }
    ~InheritedPipe() {
        closeWriting();
        if (_ends[0] >= 0)
            ::close(_ends[0]);
    }
    InheritedPipe(const InheritedPipe&) = delete;
    InheritedPipe& operator=(const InheritedPipe&) = delete;

    bool made() const { return _ends[0] >= 0; }
    int reading() const { return _ends[0]; }
    // NAME=the writing end's number, for the process's environment.
    std::string variable(const char* name) const {
        return std::string(name) + "=" + std::to_string(_ends[1]);
    }
    // Once the writer has started, so that its end alone holds the pipe open and its end ends the reading.
    void closeWriting() {
        if (_ends[1] >= 0)
            ::close(std::exchange(_ends[1], -1));
    }
    // The next line told, without its newline; false when the writers ended first (`line` then holds what
    // came).
    bool readLine(std::string& line) {
        line.clear();
        for (char c = 0; ::read(_ends[0], &c, 1) == 1;) {
            if (c == '\n')
                return true;
            line.push_back(c);
        }
        return false;
    }

private:
    int _ends[2];
};

// -- Tests that own their process

// What a child's end was, in words.
inline std::string howItEnded(const ChildEnd& end) {
    if (end.exited)
        return "exited with status " + std::to_string(end.status);
    return end.signal ? "was killed by signal " + std::to_string(end.signal) : "was never waited for";
}

// Everything in the file behind `descriptor`, from its start.
inline std::string contentOf(int descriptor) {
    std::string content;
    char buffer[4096];
    for (ssize_t got;
         (got = ::pread(descriptor, buffer, sizeof buffer, static_cast<off_t>(content.size()))) > 0;)
        content.append(buffer, static_cast<std::size_t>(got));
    return content;
}

// Runs `testCase` in a fresh process of this program and makes how it went there the running case's
// outcome: its failures, where they were raised, its skip, or its pass. A process that ended otherwise than
// its case said (a crash, a sanitizer's report at its exit) fails the running case, with what it printed.
// See OWN_PROCESS.
inline void runInAFreshProcess(const std::string& testCase) {
    // The outcome's file is the one descriptor the case inherits besides its standard ones; once the spawn
    // has passed it on, no later child of this process inherits it.
    const int outcome = ::memfd_create(kFreshOutcomeName, 0);
    const int output = ::memfd_create("wakeloop-fresh-output", MFD_CLOEXEC);
    ASSERT_GE(outcome, 0) << std::strerror(errno);
    ASSERT_GE(output, 0) << std::strerror(errno);
    ChildEnd end;
    {
        FreshProcess run(testCase, {std::string(kFreshOutcomeVariable) + "=" + std::to_string(outcome)},
                         output);
        ::fcntl(outcome, F_SETFD, FD_CLOEXEC);
        ASSERT_TRUE(run.started()) << "no fresh process for " << testCase;
        end = run.wait();
    }
    const std::string recorded = contentOf(outcome);
    const std::string printed = contentOf(output);
    ::close(outcome);
    ::close(output);

    // Records of four fields, each ended by a null byte: kind, file, line, message.
    std::vector<std::string> fields;
    for (std::size_t at = 0, next; (next = recorded.find('\0', at)) != std::string::npos; at = next + 1)
        fields.push_back(recorded.substr(at, next - at));
    bool began = false, ended = false, failed = false, skipped = false;
    std::string skip;
    for (std::size_t at = 0; at + 4 <= fields.size(); at += 4) {
        const std::string& kind = fields[at];
        const std::string& file = fields[at + 1];
        const int line = std::atoi(fields[at + 2].c_str());
        const std::string& message = fields[at + 3];
        if (kind == "began") {
            began = true;
        } else if (kind == "ended") {
            ended = true;
        } else if (kind == "skipped") {
            skipped = true;
            skip = message;
        } else if (kind == "failed") {
            failed = true;
            if (file.empty())
                ADD_FAILURE() << message;
            else
                ADD_FAILURE_AT(file.c_str(), line) << message;
        }
    }
    const std::string process = "the fresh process of " + testCase;
    if (!began)
        ADD_FAILURE() << process << " ran no such case; it " << howItEnded(end) << ", printing:\n" << printed;
    else if (!ended)
        ADD_FAILURE() << process << " " << howItEnded(end) << " in the middle of it, printing:\n" << printed;
    else if (!failed && !(end.exited && end.status == 0))
        ADD_FAILURE() << process << " " << howItEnded(end) << " after its case passed, printing:\n"
                      << printed;
    else if (skipped && !failed)
        GTEST_SKIP() << skip;
}

// A test that needs a process of its own, forking (a fast-style death test, inChild, a killed writer) or
// changing what belongs to the process: its suite's name ends in "OwnProcess" and its body begins with this.
// ctest gives each such test a process of its own (cmake/Wakeloop.cmake), where it runs right here; in a
// run of several tests (the whole program, a filter) or a repeated one it runs itself in a fresh process
// instead, since a child forked beside other tests' threads could find their locks held for good, and this
// case takes that process's outcome.
#define OWN_PROCESS()                                                                                        \
    do {                                                                                                     \
        if (!runsAlone()) {                                                                                  \
            runInAFreshProcess(runningCase());                                                               \
            return;                                                                                          \
        }                                                                                                    \
    } while (false)
