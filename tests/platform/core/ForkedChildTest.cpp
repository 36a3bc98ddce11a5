// The tests' waits for a child process: a child that hangs fails its test in bounded time instead of holding
// up its program, and ctest with it.
#include "ForkedChild.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <unistd.h>

namespace {

pid_t gHungChild = -1;
ChildEnd gHungEnd;

TEST(ForkedChildOwnProcess, AChildStillRunningAtTheLimitIsKilledAndTheTestFails) {
    gHungChild = ::fork();
    ASSERT_GE(gHungChild, 0);
    if (gHungChild == 0) {
        for (;;)
            ::pause();
    }
    EXPECT_NONFATAL_FAILURE(gHungEnd = waitForChild(gHungChild, std::chrono::seconds(1)),
                            "a child process still ran after 1 s and was killed");
    EXPECT_FALSE(gHungEnd.exited);
    EXPECT_EQ(gHungEnd.signal, SIGKILL);
    EXPECT_EQ(::kill(gHungChild, 0), -1) << "reaped";

    const ChildEnd quick = inChild([] { return 4; });
    EXPECT_TRUE(quick.exited);
    EXPECT_EQ(quick.status, 4);
}

} // namespace
