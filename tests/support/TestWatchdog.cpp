// A test still running after ten minutes names itself on standard error and ends its program, and every
// process the program started before that. ctest runs the programs with --gtest_brief, which prints nothing
// of a test until it fails: a test that hangs would otherwise run on until ctest's own limit (or CI's) ends
// the program without a word of which test it was. The longest test takes seconds, the longest whole
// program under four minutes. WAKELOOP_TEST_WATCHDOG_SECONDS sets another limit, for the watchdog's tests.
// Its line goes to the standard error the program started with: a test that hangs inside GoogleTest's
// capture of standard error has that descriptor pointing into the capture's file, which nobody reads once
// the program aborts.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Calls `visit` with each child of process `pid`, as the kernel lists them thread by thread.
template <class Visit>
void forEachChild(pid_t pid, Visit visit) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/task", static_cast<int>(pid));
    DIR* tasks = ::opendir(path);
    if (!tasks)
        return;
    while (const dirent* task = ::readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        std::snprintf(path, sizeof path, "/proc/%d/task/%.16s/children", static_cast<int>(pid), task->d_name);
        const int list = ::open(path, O_RDONLY | O_CLOEXEC);
        if (list < 0)
            continue;
        char text[4096];
        const ssize_t length = ::read(list, text, sizeof text - 1);
        ::close(list);
        text[length > 0 ? length : 0] = '\0';
        for (char* at = text; *at;) {
            char* end = nullptr;
            const long child = std::strtol(at, &end, 10);
            if (end == at)
                break;
            visit(static_cast<pid_t>(child));
            at = end;
        }
    }
    ::closedir(tasks);
}

// Stops `pid` so that it starts no more children, ends its descendants the same way, then kills it.
void endTree(pid_t pid) {
    ::kill(pid, SIGSTOP);
    forEachChild(pid, endTree);
    ::kill(pid, SIGKILL);
}

// Ends every descendant of this process and waits for its children to be gone, so that none outlives it.
// A child that the hung test waits for may be reaped by the test first: then it is gone already.
void endChildren() {
    pid_t ended[256];
    std::size_t count = 0;
    forEachChild(::getpid(), [&](pid_t child) {
        endTree(child);
        if (count < std::size(ended))
            ended[count++] = child;
    });
    for (std::size_t i = 0; i < count; ++i)
        while (::waitpid(ended[i], nullptr, __WALL) < 0 && errno == EINTR) {
        }
}

std::chrono::seconds limitOfTests() {
    const char* asked = std::getenv("WAKELOOP_TEST_WATCHDOG_SECONDS");
    const long seconds = asked ? std::atol(asked) : 0;
    return seconds > 0 ? std::chrono::seconds(seconds) : std::chrono::minutes(10);
}

class TestWatchdog : public testing::EmptyTestEventListener {
public:
    // A fork of this program (the child of a fast-style death test) has these objects but not the thread.
    // Its statement may end it through exit(), which destroys them: the thread object would call
    // std::terminate, still joinable, and the wake-up would wait forever for the thread to stop waiting on
    // it. There they are replaced by fresh ones, never started, and the child ends as its statement says.
    // A test that ends its program through exit() (one that checks what exit does) destroys them too, in the
    // watched process: the thread is stopped as the program's end would have.
    ~TestWatchdog() override {
        if (_thread.joinable() && ::getpid() != _watchedProcess) {
            std::construct_at(&_thread);
            std::construct_at(&_wake);
        } else if (_thread.joinable()) {
            stop();
        }
        if (_errors >= 0)
            ::close(_errors);
    }

    void OnTestProgramStart(const testing::UnitTest&) override {
        _watchedProcess = ::getpid();
        _errors = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        std::unique_lock lock(_mutex);
        _thread = std::thread([this] { watch(); });
        // The first test may fork at once (a death test, a forked child). A fork made while the thread still
        // starts could copy a lock its start holds, the sanitizer's allocator's or its thread list's, and the
        // child would wait for it for good, at its exit's leak check or at its first allocation. Tests start
        // once the thread waits, holding nothing.
        _wake.wait(lock, [this] { return _watching; });
    }
    void OnTestStart(const testing::TestInfo& test) override {
        std::lock_guard lock(_mutex);
        _running = std::string(test.test_suite_name()) + "." + test.name();
        _deadline = Clock::now() + _limit;
    }
    void OnTestEnd(const testing::TestInfo&) override {
        std::lock_guard lock(_mutex);
        _running.clear();
    }
    void OnTestProgramEnd(const testing::UnitTest&) override { stop(); }

private:
    void stop() {
        {
            std::lock_guard lock(_mutex);
            _ended = true;
        }
        _wake.notify_one();
        if (_thread.joinable())
            _thread.join();
    }

    using Clock = std::chrono::steady_clock;

    void say(const std::string& line) const {
        const int errors = _errors >= 0 ? _errors : STDERR_FILENO;
        for (std::size_t written = 0; written < line.size();) {
            const ssize_t n = ::write(errors, line.data() + written, line.size() - written);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            written += static_cast<std::size_t>(n);
        }
    }

    void watch() {
        std::unique_lock lock(_mutex);
        _watching = true;
        _wake.notify_all();
        while (!_ended) {
            if (!_running.empty() && Clock::now() >= _deadline) {
                say("TestWatchdog: " + _running + " still runs after " + std::to_string(_limit.count()) +
                    " seconds; ending the program\n");
                endChildren();
                std::abort();
            }
            _wake.wait_until(lock, _running.empty() ? Clock::now() + _limit : _deadline);
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    const std::chrono::seconds _limit = limitOfTests();
    std::string _running;
    Clock::time_point _deadline;
    bool _ended = false;
    bool _watching = false;
    std::thread _thread;
    pid_t _watchedProcess = 0;
    int _errors = -1;
};

// GoogleTest owns its listeners and deletes them as the program ends.
const bool installed = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new TestWatchdog);
    return true;
}();

} // namespace
