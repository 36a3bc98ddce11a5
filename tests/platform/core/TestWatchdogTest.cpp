// The test watchdog (tests/support/TestWatchdog.cpp) is part of every test program, death tests' children
// included.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The fast style's child is a fork of this program: it has the watchdog, but not the watchdog's thread.
// A statement that calls exit() destroys the program's statics there, the watchdog with them, and the child
// must end as the statement says. In a process of its own, where the watchdog's is the only other thread:
// forked beside another test's threads, the child could find a lock held for good (the sanitizer's
// allocator's, which its leak check takes as the child exits).
TEST(TestWatchdogOwnProcess, AFastDeathTestsChildEndsAsItsExitSays) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(std::exit(0), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(std::exit(3), ::testing::ExitedWithCode(3), "");
}

} // namespace
