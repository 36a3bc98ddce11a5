#include "platform/core/ThreadHooks.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/OperationQueue.h"

#include "ForkedChild.h"

#include <atomic>
#include <gtest/gtest.h>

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

} // namespace
