#include "analytics/telemetry/crash/TelemetryCrashReport.h"
#include "analytics/telemetry/crash/TelemetryCrashReportTextFormatter.h"
#include "analytics/telemetry/crash/TelemetryCrashReporter.h"

#include "ForkedChild.h"
#include "PendingReport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Starts the crash child (a program of its own, so that nothing of the test framework catches or
// unwinds) and answers the signal it died by; what it wrote to its standard output goes to `output`, when
// given.
int runCrashChild(const std::string& identifier, const std::string& how, std::string* output = nullptr,
                  const char* option = nullptr) {
    std::vector<std::string> words{CRASH_CHILD_PROGRAM, identifier, how};
    if (option)
        words.emplace_back(option);
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    int out[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output) {
        if (pipe(out) != 0)
            return -1;
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
    }
    pid_t child = -1;
    const int spawned = posix_spawn(&child, CRASH_CHILD_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (output) {
        close(out[1]);
        char buffer[256];
        // Until the child has ended and its output closed with it; a child that hangs is the watchdog's.
        for (ssize_t got; spawned == 0 &&
                          ((got = read(out[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR));)
            if (got > 0)
                output->append(buffer, static_cast<std::size_t>(got));
        close(out[0]);
    }
    if (spawned != 0)
        return -1;
    const ChildEnd end = waitForChild(child);
    return end.signal ? end.signal : -1;
}

// The lines of one section of a crash log, from the heading that matches to the empty line that ends it.
std::vector<std::string> section(const std::string& text, const std::regex& heading) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (inside && line.empty())
            break;
        if (inside)
            lines.push_back(line);
        inside = inside || std::regex_match(line, heading);
    }
    return lines;
}

// Whether a frame's symbol is the C function `name` or a part the compiler split off it: GCC moves a
// function's cold paths (an abort, a throw) into a clone named "main.cold", and the frame then names that.
bool namesFunction(const std::string& frame, const std::string& name) {
    const std::regex symbol(" " + name + R"((\.(cold|part|isra|constprop)(\.[0-9]+)?)* \+ )");
    return std::regex_search(frame, symbol);
}

// The frames from the one naming `dying`, through the one naming `began` (when given), down to the
// thread's entry (main's frame, or a frame that holds `entry`), each in a known image with a name.
void expectDyingFunctionThenEntry(const std::vector<std::string>& frames, const std::string& dying,
                                  const char* began, const char* entry, const std::string& text) {
    const auto find = [&](std::size_t from, const std::function<bool(const std::string&)>& names) {
        for (std::size_t i = from; i < frames.size(); ++i)
            if (names(frames[i]))
                return i;
        return frames.size();
    };
    const std::size_t dyingAt =
        find(0, [&](const std::string& frame) { return frame.find(dying) != std::string::npos; });
    ASSERT_LT(dyingAt, frames.size()) << dying << " not among the frames:\n" << text;
    std::size_t beganAt = dyingAt;
    if (began) {
        beganAt = find(dyingAt + 1,
                       [&](const std::string& frame) { return frame.find(began) != std::string::npos; });
        ASSERT_LT(beganAt, frames.size()) << began << " not after " << dying << ":\n" << text;
    }
    const std::size_t entryAt = find(beganAt + 1, [&](const std::string& frame) {
        return entry ? frame.find(entry) != std::string::npos : namesFunction(frame, "main");
    });
    ASSERT_LT(entryAt, frames.size()) << (entry ? entry : "main") << " not among the frames:\n" << text;
    for (std::size_t i = dyingAt; i <= entryAt; ++i)
        EXPECT_EQ(std::string::npos, frames[i].find("???")) << frames[i] << "\n" << text;
}

struct ChildCase {
    const char* how;
    int signal;
    const char* dying;
    const char* image;
    // The function that began a runaway recursion, named below its innermost frames; and the thread's
    // entry when the thread is not the main one.
    const char* began = nullptr;
    const char* entry = nullptr;
};

class TelemetryCrashReporterChildTest : public ::testing::TestWithParam<ChildCase> {};

// Each way of dying leads the crashed thread's frames from the function that died to main (or the entry of
// a queue's thread), every one named, through the C and C++ runtimes (built without frame pointers), through
// a library the process opened after enabling its reporter, and out of a stack that overflowed.
TEST_P(TelemetryCrashReporterChildTest, TheReportLeadsFromTheDyingFunctionToMain) {
    const ChildCase& c = GetParam();
    const std::string identifier = std::string("test.crash.child.") + c.how;
    const auto reporter =
        RefPtr<TelemetryCrashReporter>::make(identifier, "1.0", TelemetryCrashReporterConfig());
    std::filesystem::remove_all(reporter->crashReportDirectory());

    EXPECT_EQ(c.signal, runCrashChild(identifier, c.how));
    const RefPtr<TelemetryCrashReport> report = pendingReport(*reporter);
    ASSERT_TRUE(report);
    const std::string text = TelemetryCrashReportTextFormatter().formatReport(*report);

    expectDyingFunctionThenEntry(section(text, std::regex("Thread [0-9]+ Crashed:")), c.dying, c.began,
                                 c.entry, text);
    if (report->exceptionInfo())
        expectDyingFunctionThenEntry(section(text, std::regex("Last Exception Backtrace:")), c.dying, nullptr,
                                     nullptr, text);
    const std::vector<std::string> images = section(text, std::regex("Binary Images:"));
    bool listed = false;
    for (const std::string& image : images)
        listed = listed || image.find(c.image) != std::string::npos;
    EXPECT_TRUE(listed) << c.image << " not among the images:\n" << text;
    std::filesystem::remove_all(reporter->crashReportDirectory());
}

INSTANTIATE_TEST_SUITE_P(EveryWayOfDying, TelemetryCrashReporterChildTest,
                         ::testing::Values(ChildCase{"abort", SIGABRT, "crashChildAborts()", "libc.so"},
                                           ChildCase{"throw", SIGABRT, "crashChildThrows()", "libstdc++.so"},
                                           ChildCase{"late-library", SIGSEGV, "crashChildLibraryFault + ",
                                                     "libwakeloop_crash_child_library.so"},
                                           ChildCase{"overflow", SIGSEGV, "crashChildRecurses",
                                                     "wakeloop-crash-child", "crashChildBeginsARecursion"},
                                           ChildCase{"overflow-on-a-queue", SIGSEGV, "crashChildRecurses",
                                                     "wakeloop-crash-child", "crashChildBeginsARecursion",
                                                     "workerLoop"}),
                         [](const ::testing::TestParamInfo<ChildCase>& info) {
                             std::string name = info.param.how;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

// The frames gdb shows of the crash child dying as told, from the top to the one naming `down` (its
// addresses; the top one is the program counter), and the text gdb printed. gdb stops the child at the
// signal before the reporter sees it, prints its backtrace, and lets the signal go on: the report is then
// of the same process, at the same addresses.
std::vector<std::uint64_t> gdbFrames(const std::string& identifier, const std::string& how,
                                     const std::string& down, std::string* text) {
    const std::string command = "gdb -nx -batch -iex 'set debuginfod enabled off' -ex run -ex 'p/x $pc' "
                                "-ex bt -ex continue --args " CRASH_CHILD_PROGRAM " " +
                                identifier + " " + how + " 2>&1";
    FILE* gdb = popen(command.c_str(), "r");
    if (!gdb)
        return {};
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, gdb))
        text->append(buffer);
    pclose(gdb);
    std::vector<std::uint64_t> frames;
    std::smatch match;
    std::istringstream lines(*text);
    for (std::string line; std::getline(lines, line);) {
        if (frames.empty() && std::regex_match(line, match, std::regex(R"(\$1 = 0x([0-9a-f]+))")))
            frames.push_back(std::stoull(match[1], nullptr, 16));
        else if (!frames.empty() &&
                 std::regex_search(line, match, std::regex(R"(^#[1-9][0-9]* +0x([0-9a-f]+) in )"))) {
            frames.push_back(std::stoull(match[1], nullptr, 16));
            if (line.find(down) != std::string::npos)
                return frames;
        }
    }
    return {};
}

// An abort's report starts with the frames gdb shows, down to the function that aborted: the C library's
// pthread_kill included, which reaches the signal by a tail call and has no frame of its own on the stack.
TEST(TelemetryCrashReporterChildTest, AnAbortsFramesStartWhereGdbsDo) {
    if (access("/usr/bin/gdb", X_OK) != 0)
        GTEST_SKIP() << "no gdb";
    const std::string identifier = "test.crash.child.gdb";
    const auto reporter =
        RefPtr<TelemetryCrashReporter>::make(identifier, "1.0", TelemetryCrashReporterConfig());
    std::filesystem::remove_all(reporter->crashReportDirectory());
    std::string text;
    const std::vector<std::uint64_t> seen = gdbFrames(identifier, "abort", "crashChildAborts", &text);
    ASSERT_GE(seen.size(), 2u) << text;
    // Without the C library's debugging information gdb names none of its inner functions (the top frame
    // reads "??") and sees no tail call in it: a debugger that sees less than the report is no measure.
    const std::size_t top = text.find("\n#0 ");
    if (top != std::string::npos &&
        text.substr(top, text.find('\n', top + 1) - top).find("??") != std::string::npos)
        GTEST_SKIP() << "gdb has no debugging information of the C library:\n" << text;

    const RefPtr<TelemetryCrashReport> report = pendingReport(*reporter);
    ASSERT_TRUE(report) << text;
    std::vector<std::uint64_t> listed;
    for (const TelemetryCrashReportThreadInfo& thread : report->threads())
        if (thread.crashed())
            for (const TelemetryCrashReportStackFrameInfo& frame : thread.stackFrames())
                if (listed.size() < seen.size())
                    listed.push_back(frame.instructionPointer());
    EXPECT_EQ(listed, seen) << text << "\n" << TelemetryCrashReportTextFormatter().formatReport(*report);
    std::filesystem::remove_all(reporter->crashReportDirectory());
}

// A post-crash callback runs once after the report is written, whatever the crash: a fault, an abort, and an
// uncaught exception, whose report the terminate handler writes before the abort that follows.
TEST(TelemetryCrashReporterChildTest, ThePostCrashCallbackRunsOnceAfterTheReportOfEveryCrash) {
    const std::pair<const char*, int> crashes[] = {
        {"abort", SIGABRT}, {"throw", SIGABRT}, {"late-library", SIGSEGV}};
    for (const auto& [how, signal] : crashes) {
        SCOPED_TRACE(how);
        const std::string identifier = std::string("test.crash.callback.") + how;
        const auto reporter =
            RefPtr<TelemetryCrashReporter>::make(identifier, "1.0", TelemetryCrashReporterConfig());
        std::filesystem::remove_all(reporter->crashReportDirectory());
        std::string output;
        EXPECT_EQ(signal, runCrashChild(identifier, how, &output, "callback"));
        char expected[64];
        std::snprintf(expected, sizeof expected, "post-crash callback %02d\n", signal);
        EXPECT_EQ(expected, output);
        EXPECT_TRUE(reporter->hasPendingCrashReport());
        std::filesystem::remove_all(reporter->crashReportDirectory());
    }
}

// Two threads fault at once: the second waits while the first writes, and the report is whole, with the
// first as its crashed thread. Were the second to end the process at its own crash, the report would be cut
// short. Faulting at the same moment, a few times over, as which thread comes first and when is the
// scheduler's choice; and the second faulting once the first one's report is open.
TEST(TelemetryCrashReporterChildTest, TwoThreadsFaultingAtOnceLeaveOneWholeReport) {
    const std::string identifier = "test.crash.child.two-threads";
    const auto reporter =
        RefPtr<TelemetryCrashReporter>::make(identifier, "1.0", TelemetryCrashReporterConfig());
    for (const char* how : {"two-threads", "two-threads", "two-threads", "two-threads-while-writing"}) {
        SCOPED_TRACE(how);
        std::filesystem::remove_all(reporter->crashReportDirectory());
        EXPECT_EQ(SIGSEGV, runCrashChild(identifier, how));
        const RefPtr<TelemetryCrashReport> report = pendingReport(*reporter);
        ASSERT_TRUE(report);
        EXPECT_EQ("SIGSEGV", report->signalInfo().name());
        const std::string text = TelemetryCrashReportTextFormatter().formatReport(*report);
        const std::vector<std::string> frames = section(text, std::regex("Thread [0-9]+ Crashed:"));
        bool named = false;
        for (const std::string& frame : frames)
            named = named || frame.find("crashChildFaultsAlongside") != std::string::npos;
        EXPECT_TRUE(named) << text;
    }
    std::filesystem::remove_all(reporter->crashReportDirectory());
}

// A fault after every destructor of the program ran still finds the handler's stack and its lists whole,
// and is reported like any other.
TEST(TelemetryCrashReporterChildTest, AFaultLateInTheExitIsReported) {
    const std::string identifier = "test.crash.child.late-in-exit";
    const auto reporter =
        RefPtr<TelemetryCrashReporter>::make(identifier, "1.0", TelemetryCrashReporterConfig());
    std::filesystem::remove_all(reporter->crashReportDirectory());
    std::string output;
    EXPECT_EQ(SIGSEGV, runCrashChild(identifier, "late-in-exit", &output, "callback"));
    EXPECT_EQ("post-crash callback 11\n", output);
    const RefPtr<TelemetryCrashReport> report = pendingReport(*reporter);
    ASSERT_TRUE(report);
    const std::string text = TelemetryCrashReportTextFormatter().formatReport(*report);
    const std::vector<std::string> frames = section(text, std::regex("Thread [0-9]+ Crashed:"));
    ASSERT_FALSE(frames.empty()) << text;
    EXPECT_NE(std::string::npos, frames[0].find("crashChildFaultsLateInExit")) << text;
    std::filesystem::remove_all(reporter->crashReportDirectory());
}

} // namespace
