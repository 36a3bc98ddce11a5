// The test watchdog (tests/support/TestWatchdog.cpp) is part of every test program, death tests' children
// included.
#include "ForkedChild.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// The fast style's child is a fork of this program: it has the watchdog, but not the watchdog's thread.
// A statement that calls exit() destroys the program's statics there, the watchdog with them, and the child
// must end as the statement says. In a process of its own, where the watchdog's is the only other thread:
// forked beside another test's threads, the child could find a lock held for good (the sanitizer's
// allocator's, which its leak check takes as the child exits).
TEST(TestWatchdogOwnProcess, AFastDeathTestsChildEndsAsItsExitSays) {
    OWN_PROCESS();
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(std::exit(0), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(std::exit(3), ::testing::ExitedWithCode(3), "");
}

// Run by TestWatchdogTest in a fresh process whose watchdog waits two seconds: starts a program that
// inherits the pipe's end the test gave it, and hangs. Spawned, not forked, the program has nothing but the
// watchdog to end it with this process.
TEST(TestWatchdogHang, StartsAProgramAndHangs) {
    if (!inFreshProcess())
        GTEST_SKIP() << "a run of TestWatchdogTest";
    std::vector<std::string> words{"/bin/sleep", "infinity"};
    const std::vector<char*> argv = execList(words);
    pid_t program = -1;
    ASSERT_EQ(::posix_spawn(&program, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    for (;;)
        ::pause();
}

// Run by TestWatchdogTest in a fresh process whose watchdog waits two seconds: hangs while GoogleTest
// captures its standard error, as a test that waits for a thing inside such a capture may.
TEST(TestWatchdogHang, HangsWhileItsStandardErrorIsCaptured) {
    if (!inFreshProcess())
        GTEST_SKIP() << "a run of TestWatchdogTest";
    testing::internal::CaptureStderr();
    for (;;)
        ::pause();
}

// Runs `testCase` in a fresh process whose watchdog waits two seconds and returns what the process wrote on
// its standard error; expects it to have ended by the watchdog's abort. The process inherits the descriptors
// open without close-on-exec.
std::string standardErrorOfAHang(const std::string& testCase) {
    const int errors = ::memfd_create("watchdog-errors", MFD_CLOEXEC);
    EXPECT_GE(errors, 0);
    FreshProcess hang(testCase, {"WAKELOOP_TEST_WATCHDOG_SECONDS=2"}, -1, errors);
    EXPECT_TRUE(hang.started());
    EXPECT_EQ(hang.wait().signal, SIGABRT);
    const std::string said = contentOf(errors);
    ::close(errors);
    return said;
}

// A test that hangs is named, and its program ended, after the limit; every process the program started
// ends first, so that none outlives it.
TEST(TestWatchdogTest, AHangingTestEndsItsProgramAndTheProgramsChildren) {
    InheritedPipe held;
    ASSERT_TRUE(held.made());
    const std::string said = standardErrorOfAHang("TestWatchdogHang.StartsAProgramAndHangs");
    EXPECT_NE(said.find("TestWatchdog: TestWatchdogHang.StartsAProgramAndHangs still runs after 2 seconds; "
                        "ending the program"),
              std::string::npos)
        << said;
    // The program held the pipe's other end: it reads as ended at once, the program gone before its parent.
    held.closeWriting();
    pollfd ended{held.reading(), POLLIN, 0};
    ASSERT_EQ(::poll(&ended, 1, 0), 1) << "the program outlived the test program that started it";
    char c = 0;
    EXPECT_EQ(::read(held.reading(), &c, 1), 0);
}

// The watchdog's line reaches the standard error the program started with, even while a test has it
// captured: there it would go into the capture's file, unread once the program aborts.
TEST(TestWatchdogTest, AHangInsideACaptureOfStandardErrorIsNamed) {
    const std::string said = standardErrorOfAHang("TestWatchdogHang.HangsWhileItsStandardErrorIsCaptured");
    EXPECT_NE(
        said.find("TestWatchdog: TestWatchdogHang.HangsWhileItsStandardErrorIsCaptured still runs after 2 "
                  "seconds; ending the program"),
        std::string::npos)
        << said;
}

} // namespace
