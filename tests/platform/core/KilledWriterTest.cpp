// The killed-writer helpers of the save tests (tests/KilledWriter.h): a kill meant to leave a temporary
// behind either leaves one or fails the test, so that the checks after it never check nothing.
#include "KilledWriter.h"
#include "ForkedChild.h"
#include "TempDir.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Forks: in a process of its own, where no other test's thread can hold a lock at the fork.
TEST(KilledWriterOwnProcess, AKillMeantToLeaveATemporaryLeavesOneOrFails) {
    OWN_PROCESS();
    TempDir dir;
    const std::string path = dir.path("save");
    const std::string temporary = dir.path(".save.XXXXXX");
    const struct {
        const char* writer;
        std::function<void()> writeForever;
        const char* failure; // empty: the kill leaves a temporary and passes
    } cases[] = {
        {"one that replaces the file through a temporary",
         [&] {
             for (;;) {
                 if (std::FILE* file = std::fopen(temporary.c_str(), "w")) {
                     std::fputs("a save", file);
                     std::fclose(file);
                 }
                 std::rename(temporary.c_str(), path.c_str());
             }
         },
         ""},
        {"one killed by something else before it wrote", [] { ::raise(SIGKILL); },
         "no temporary was seen before the writer ended"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writer);
        std::remove(temporary.c_str());
        testing::TestPartResultArray results;
        {
            const testing::ScopedFakeTestPartResultReporter intercept(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            killWriterLeavingATemporary(path, c.writeForever);
        }
        if (*c.failure) {
            ASSERT_EQ(results.size(), 1);
            EXPECT_EQ(results.GetTestPartResult(0).type(), testing::TestPartResult::kFatalFailure);
            EXPECT_NE(std::string(results.GetTestPartResult(0).message()).find(c.failure), std::string::npos)
                << results.GetTestPartResult(0).message();
        } else {
            for (int i = 0; i < results.size(); ++i)
                ADD_FAILURE() << results.GetTestPartResult(i).message();
            EXPECT_EQ(temporariesOf(path), std::vector<std::string>{".save.XXXXXX"});
        }
    }
}

} // namespace
