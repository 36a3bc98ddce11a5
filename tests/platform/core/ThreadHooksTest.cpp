#include "platform/core/ThreadHooks.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/OperationQueue.h"

#include "ForkedChild.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::ThreadHooks;

// How often the hook ran on the calling thread.
thread_local int tHookRuns = 0;

void countHookRun() {
    ++tHookRuns;
}

int runsOn(platform::DispatchQueue& queue) {
    int runs = -1;
    queue.sync([&] { runs = tHookRuns; });
    return runs;
}

// A queue's thread running before the hook is added takes it up before its next task; threads started later
// run it as they start; each runs it once, however often it is added. The hook stays for the rest of the
// process, so the test owns its process: run again in the same one, it would find the hook there before it
// added it.
TEST(ThreadHooksOwnProcess, EveryQueueThreadRunsAHookOnceFromItsNextTaskOn) {
    OWN_PROCESS();
    const auto running = platform::DispatchQueue::serial("hooked later");
    EXPECT_EQ(0, runsOn(*running));

    ASSERT_TRUE(ThreadHooks::add(&countHookRun));
    ASSERT_TRUE(ThreadHooks::add(&countHookRun));
    EXPECT_EQ(1, runsOn(*running));
    EXPECT_EQ(1, runsOn(*running));
    EXPECT_EQ(1, runsOn(*platform::DispatchQueue::serial("started after")));

    platform::OperationQueue operations("started after", 2);
    std::atomic<int> runs{-1};
    operations.add([&] { runs = tHookRuns; });
    operations.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(1, runs.load());
    // Threads the platform does not start are left alone.
    EXPECT_EQ(0, tHookRuns);
}

// A thread of ours is listed under its role from its first entry until it ends, so that a program's end can
// name the threads it would leave running.
TEST(ThreadHooksTest, AThreadIsListedUnderItsRoleUntilItEnds) {
    const auto listed = [](const std::string& role) {
        const std::vector<std::string> running = ThreadHooks::running();
        return std::count(running.begin(), running.end(), role);
    };
    std::promise<void> entered;
    std::promise<void> release;
    std::thread thread([&, leave = release.get_future()] {
        ThreadHooks::enter("listed thread");
        ThreadHooks::enter("another role");
        entered.set_value();
        leave.wait();
    });
    entered.get_future().wait();
    EXPECT_EQ(listed("listed thread"), 1);
    EXPECT_EQ(listed("another role"), 0) << "the first role stays";
    release.set_value();
    thread.join();
    EXPECT_EQ(listed("listed thread"), 0);
}

} // namespace
