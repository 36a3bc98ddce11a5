// A test still running after ten minutes names itself on standard error and ends its program. ctest runs
// the programs with --gtest_brief, which prints nothing of a test until it fails: a test that hangs would
// otherwise run on until ctest's own limit (or CI's) ends the program without a word of which test it was.
// The longest test takes seconds, the longest whole program under four minutes.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

class TestWatchdog : public testing::EmptyTestEventListener {
public:
    static constexpr std::chrono::minutes kLimit{10};

    // A fork of this program (the child of a fast-style death test) has these objects but not the thread.
    // Its statement may end it through exit(), which destroys them: the thread object would call
    // std::terminate, still joinable, and the wake-up would wait forever for the thread to stop waiting on
    // it. There they are replaced by fresh ones, never started, and the child ends as its statement says.
    ~TestWatchdog() override {
        if (_thread.joinable() && ::getpid() != _watchedProcess) {
            std::construct_at(&_thread);
            std::construct_at(&_wake);
        }
    }

    void OnTestProgramStart(const testing::UnitTest&) override {
        _watchedProcess = ::getpid();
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
        _deadline = Clock::now() + kLimit;
    }
    void OnTestEnd(const testing::TestInfo&) override {
        std::lock_guard lock(_mutex);
        _running.clear();
    }
    void OnTestProgramEnd(const testing::UnitTest&) override {
        {
            std::lock_guard lock(_mutex);
            _ended = true;
        }
        _wake.notify_one();
        if (_thread.joinable())
            _thread.join();
    }

private:
    using Clock = std::chrono::steady_clock;

    void watch() {
        std::unique_lock lock(_mutex);
        _watching = true;
        _wake.notify_all();
        while (!_ended) {
            if (!_running.empty() && Clock::now() >= _deadline) {
                std::fprintf(stderr, "TestWatchdog: %s still runs after %d minutes; ending the program\n",
                             _running.c_str(), static_cast<int>(kLimit.count()));
                std::fflush(stderr);
                std::abort();
            }
            _wake.wait_until(lock, _running.empty() ? Clock::now() + kLimit : _deadline);
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    std::string _running;
    Clock::time_point _deadline;
    bool _ended = false;
    bool _watching = false;
    std::thread _thread;
    pid_t _watchedProcess = 0;
};

// GoogleTest owns its listeners and deletes them as the program ends.
const bool installed = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new TestWatchdog);
    return true;
}();

} // namespace
