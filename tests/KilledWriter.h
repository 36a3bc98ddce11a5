#pragma once

#include "ForkedChild.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Forks a writer that runs `writeForever` (which never returns), waits until it has replaced the file at
// `path` at least once, lets it run on for `spins` yields and kills it there, mid-stride. Fails the test when
// the fork fails or the writer ended by itself; callers wrap it in ASSERT_NO_FATAL_FAILURE. Only in a test
// that owns its process (OWN_PROCESS): a writer forked beside other tests' threads could find a lock held
// for good and never write.
inline void killWriterMidWrite(const std::string& path, int spins,
                               const std::function<void()>& writeForever) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        writeForever();
        ::_exit(0);
    }
    int status = 0;
    const auto start = std::filesystem::last_write_time(path);
    while (std::filesystem::last_write_time(path) == start) {
        if (::waitpid(child, &status, WNOHANG) == child)
            FAIL() << "the writer ended before it wrote, with status " << status;
        std::this_thread::yield();
    }
    for (int spin = 0; spin < spins; ++spin)
        std::this_thread::yield();
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself";
}

// The temporaries that writers of `path` left beside it (".NAME.XXXXXX"), which a killed writer may leave
// and the next start of its store removes.
inline std::vector<std::string> temporariesOf(const std::string& path) {
    const std::filesystem::path file(path);
    std::string prefix(1, '.');
    prefix.append(file.filename().string()).push_back('.');
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().starts_with(prefix))
            found.push_back(entry.path().filename().string());
    return found;
}

// Forks a writer that runs `writeForever` (which never returns) and kills it while a temporary of `path` is
// there: the writer is stopped whenever one shows, and killed if it is still there, so that the kill surely
// leaves one. Fails the test when the fork fails, the writer ended by itself or no temporary was seen before
// it ended (a writer killed by something else, say): the caller's checks of what a killed writer leaves
// would check nothing. Callers wrap it in ASSERT_NO_FATAL_FAILURE. Only in a test that owns its process, as
// above.
inline void killWriterLeavingATemporary(const std::string& path, const std::function<void()>& writeForever) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        writeForever();
        ::_exit(0);
    }
    bool left = false;
    bool ended = false;
    int status = 0;
    while (!left && !ended) {
        if (temporariesOf(path).empty()) {
            ended = ::waitpid(child, &status, WNOHANG) == child;
            std::this_thread::yield();
            continue;
        }
        ::kill(child, SIGSTOP);
        ::waitpid(child, &status, WUNTRACED);
        ended = !WIFSTOPPED(status);
        left = !ended && !temporariesOf(path).empty();
        if (!left && !ended)
            ::kill(child, SIGCONT);
    }
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself";
    ASSERT_TRUE(left) << "no temporary was seen before the writer ended";
}
