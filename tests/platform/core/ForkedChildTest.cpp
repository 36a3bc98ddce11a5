// The tests' child processes: a case run in a fresh process has its outcome there, and every child a test
// program starts ends with the program, however the program ends.
#include "ForkedChild.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kParentPipeVariable = "WAKELOOP_TEST_PARENT_PIPE";

// Run by ForkedChildTest in fresh processes, each as its name says.
TEST(FreshCaseOutcome, Passes) {
    if (!inFreshProcess())
        GTEST_SKIP() << "a run of ForkedChildTest";
}

TEST(FreshCaseOutcome, Fails) {
    if (!inFreshProcess())
        GTEST_SKIP() << "a run of ForkedChildTest";
    ADD_FAILURE_AT("somewhere.cpp", 12) << "the first failure";
    FAIL() << "the last failure";
}

TEST(FreshCaseOutcome, Skips) {
    if (!inFreshProcess())
        GTEST_SKIP() << "a run of ForkedChildTest";
    GTEST_SKIP() << "for its own reason";
}

TEST(FreshCaseOutcome, Crashes) {
    if (!inFreshProcess())
        GTEST_SKIP() << "a run of ForkedChildTest";
    std::printf("on the way down\n");
    std::fflush(stdout);
    std::abort();
}

// The running case takes the outcome a case had in its fresh process: each failure where it was raised, the
// skip with its reason, and a crash with what the process printed.
TEST(ForkedChildTest, ACaseInAFreshProcessHasItsOutcomeThere) {
    using Type = testing::TestPartResult::Type;
    // A part of the outcome: where it was raised (empty: wherever the runner raises it), and what it says.
    struct Part {
        Type type;
        std::string file;
        std::vector<std::string> said;
    };
    const struct {
        const char* testCase;
        std::vector<Part> parts;
    } cases[] = {
        {"FreshCaseOutcome.Passes", {}},
        {"FreshCaseOutcome.Fails",
         {{Type::kNonFatalFailure, "somewhere.cpp", {"the first failure"}},
          {Type::kNonFatalFailure, __FILE__, {"the last failure"}}}},
        {"FreshCaseOutcome.Skips", {{Type::kSkip, "", {"for its own reason"}}}},
        {"FreshCaseOutcome.Crashes",
         {{Type::kNonFatalFailure, "", {"was killed by signal 6 in the middle of it", "on the way down\n"}}}},
        {"FreshCaseOutcome.NoSuchCase", {{Type::kNonFatalFailure, "", {"ran no such case; it exited"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.testCase);
        testing::TestPartResultArray results;
        {
            const testing::ScopedFakeTestPartResultReporter intercept(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            runInAFreshProcess(c.testCase);
        }
        ASSERT_EQ(static_cast<std::size_t>(results.size()), c.parts.size());
        for (std::size_t i = 0; i < c.parts.size(); ++i) {
            const testing::TestPartResult& result = results.GetTestPartResult(static_cast<int>(i));
            EXPECT_EQ(result.type(), c.parts[i].type) << result.message();
            if (!c.parts[i].file.empty()) {
                EXPECT_EQ(std::string(result.file_name() ? result.file_name() : ""), c.parts[i].file);
            }
            for (const std::string& words : c.parts[i].said)
                EXPECT_NE(std::string(result.message()).find(words), std::string::npos) << result.message();
        }
    }
}

// A run split into shards (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX) runs a case in a fresh process in whichever
// shard it falls: that process is given its one case, and a split of it would leave all shards but one empty.
TEST(ForkedChildTest, AFreshProcessRunsItsCaseInEveryShard) {
    for (const char* shard : {"0", "1"}) {
        SCOPED_TRACE(std::string("shard ") + shard);
        ScopedEnv sharded;
        sharded.set("GTEST_TOTAL_SHARDS", "2");
        sharded.set("GTEST_SHARD_INDEX", shard);
        testing::TestPartResultArray results;
        {
            const testing::ScopedFakeTestPartResultReporter intercept(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            runInAFreshProcess("FreshCaseOutcome.Passes");
        }
        for (int i = 0; i < results.size(); ++i)
            ADD_FAILURE() << results.GetTestPartResult(i).message();
    }
}

// Run by ForkedChildTest in a fresh process: forks a child and starts a fresh process of this program, which
// both hold the pipe's end that the test gave it, tells the test so and waits to be killed.
TEST(ChildrenOfAKilledProgram, AreForkedAndSpawnedThenItWaits) {
    if (!inFreshProcess())
        GTEST_SKIP() << "a run of ForkedChildTest";
    const int told = std::atoi(std::getenv(kParentPipeVariable));
    if (::fork() == 0) {
        for (;;)
            ::pause();
    }
    FreshProcess spawned("ChildrenOfAKilledProgram.Wait");
    ASSERT_TRUE(spawned.started());
    ASSERT_EQ(::write(told, "!", 1), 1);
    for (;;)
        ::pause();
}

TEST(ChildrenOfAKilledProgram, Wait) {
    if (!inFreshProcess())
        GTEST_SKIP() << "a run of ForkedChildTest";
    for (;;)
        ::pause();
}

// Killed, a test program takes its children with it, forked or spawned as fresh processes: none lives on
// with its files, its ports or its core.
TEST(ForkedChildTest, TheChildrenOfAKilledTestProgramEndWithIt) {
    // The parent inherits the end it writes, and its children with it.
    InheritedPipe told;
    ASSERT_TRUE(told.made());
    FreshProcess parent("ChildrenOfAKilledProgram.AreForkedAndSpawnedThenItWaits",
                        {told.variable(kParentPipeVariable)});
    told.closeWriting();
    ASSERT_TRUE(parent.started());
    char c = 0;
    ASSERT_EQ(::read(told.reading(), &c, 1), 1) << "the parent ended before it had its children";
    EXPECT_EQ(parent.stop(SIGKILL).signal, SIGKILL);
    // The pipe reads as ended once every holder of its other end is gone.
    EXPECT_EQ(::read(told.reading(), &c, 1), 0);
}

// A forked child's end is its exit status or the signal that killed it.
TEST(ForkedChildOwnProcess, AChildsEndIsItsStatusOrItsSignal) {
    OWN_PROCESS();
    const ChildEnd exited = inChild([] { return 4; });
    EXPECT_TRUE(exited.exited);
    EXPECT_EQ(exited.status, 4);
    const ChildEnd killed = inChild([] { return ::raise(SIGKILL); });
    EXPECT_FALSE(killed.exited);
    EXPECT_EQ(killed.signal, SIGKILL);
}

} // namespace
