/*
 * Makes crash reports on purpose and checks what can be read back from them. Fatal cases run in a
 * forked child, which enables the reporter and dies; the parent then finds the pending report
 * through a reporter object made before the fork. Enabling happens only in children, because it
 * works once per process and would spill into later tests. Live reports need no crash and are
 * generated and decoded in the test process itself. One helper builds the reporters and empties
 * their folders first, so a report found later comes from this run.
 */
#include "analytics/telemetry/crash/TelemetryCrashReporter.h"
#include "analytics/telemetry/crash/TelemetryCrashReport.h"

#include "ForkedChild.h"
#include "PendingReport.h"
#include "support/DamagedFile.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Data = TelemetryCrashReporting::Data;
using Config = TelemetryCrashReporterConfig;

// The second config value is the symbolication strategy: 3 gives the symbol names that some tests
// search for, 0 gives none. The folder depends on the identifier, so two reporters with the same
// one would wipe each other's reports here.
RefPtr<TelemetryCrashReporter> reporter(const std::string& identifier, Config config = {0, 3}) {
    auto made = RefPtr<TelemetryCrashReporter>::make(identifier, "2.1", config);
    std::filesystem::remove_all(made->crashReportDirectory());
    return made;
}

// Null when no thread is marked as crashed. The pointer leads into the report, so the report must
// outlive it.
const TelemetryCrashReportThreadInfo* crashedThread(const TelemetryCrashReport& report) {
    for (const TelemetryCrashReportThreadInfo& thread : report.threads())
        if (thread.crashed())
            return &thread;
    return nullptr;
}

// Matches a part of the name, since a C++ symbol may be stored mangled, with the plain function
// name somewhere inside it. Frames without a symbol are passed over.
bool hasFrameNamed(const TelemetryCrashReportThreadInfo& thread, const std::string& part) {
    for (const TelemetryCrashReportStackFrameInfo& frame : thread.stackFrames())
        if (frame.symbolInfo() && frame.symbolInfo()->symbolName().find(part) != std::string::npos)
            return true;
    return false;
}

bool hasAnySymbol(const TelemetryCrashReportThreadInfo& thread) {
    for (const TelemetryCrashReportStackFrameInfo& frame : thread.stackFrames())
        if (frame.symbolInfo())
            return true;
    return false;
}

// The first three registers have a fixed order: program counter, frame pointer, stack pointer. On
// other processors only their number is checked. A failed ASSERT here leaves this helper, not the
// test that called it.
void expectProcessorRegisters(const TelemetryCrashReportThreadInfo& thread) {
    ASSERT_GE(thread.registers().size(), 3u);
#if defined(__x86_64__)
    EXPECT_EQ("rip", thread.registers()[0].registerName());
    EXPECT_EQ("rbp", thread.registers()[1].registerName());
    EXPECT_EQ("rsp", thread.registers()[2].registerName());
#elif defined(__aarch64__)
    EXPECT_EQ("pc", thread.registers()[0].registerName());
    EXPECT_EQ("fp", thread.registers()[1].registerName());
    EXPECT_EQ("sp", thread.registers()[2].registerName());
#endif
}

// The pointer itself is volatile, so the compiler must load it at run time and cannot reason about
// the bad address. Address 16 lies in the unmapped first page, which gives SEGV_MAPERR with fault
// address 16.
int* volatile gNowhere = reinterpret_cast<int*>(16);
// Must stay out of line: the test looks for this function's name among the crashed thread's
// frames.
__attribute__((noinline)) void crashByWritingNowhere() {
    *gNowhere = 1;
}

[[noreturn]] __attribute__((noinline)) void throwOutOfRange() {
    throw std::out_of_range("lap 4 of 3");
}
// Nothing above it can catch the exception (the test framework would): it ends the process.
void throwPastEveryHandler() noexcept {
    // The exception cannot leave a noexcept function, so std::terminate takes over and the process
    // ends by SIGABRT.
    throwOutOfRange();
}

// Linux lists one numbered entry per thread of the process here. The dot check skips "." and "..".
// Gives 0 if the folder cannot be opened.
std::size_t taskCount() {
    std::size_t count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return count;
}

} // namespace

// The child crashes with the reporter on; the parent finds the child's pending report and reads it.
TEST(TelemetryCrashReporterTest, AFaultWritesThePendingReportAndTheProcessDiesByItsSignal) {
    const RefPtr<TelemetryCrashReporter> crashing = reporter("test.crash/segv");
    const ChildEnd end = inChild([&] {
        // A returned number means that the child did not crash as planned: 1 if enabling was
        // refused, 2 if it survived the fault. The signal check below then fails.
        if (!crashing->enableCrashReporterAndReturnError())
            return 1;
        crashByWritingNowhere();
        return 2;
    });
    EXPECT_EQ(SIGSEGV, end.signal);
    ASSERT_TRUE(crashing->hasPendingCrashReport());
    const RefPtr<TelemetryCrashReport> report = pendingReport(*crashing);
    ASSERT_TRUE(report);
    EXPECT_EQ("SIGSEGV", report->signalInfo().name());
    EXPECT_EQ("SEGV_MAPERR", report->signalInfo().code());
    EXPECT_EQ(16u, report->signalInfo().address());
    // The report keeps the identifier with its slash; only the folder name replaces it.
    EXPECT_EQ("test.crash/segv", report->applicationInfo().applicationIdentifier());
    EXPECT_FALSE(report->images().empty());
    EXPECT_FALSE(report->exceptionInfo());
    const TelemetryCrashReportThreadInfo* thread = crashedThread(*report);
    ASSERT_TRUE(thread);
    expectProcessorRegisters(*thread);
    EXPECT_TRUE(hasFrameNamed(*thread, "crashByWritingNowhere"));

    // Purged once read: a second purge finds nothing and says so.
    EXPECT_TRUE(crashing->purgePendingCrashReportAndReturnError());
    EXPECT_FALSE(crashing->hasPendingCrashReport());
    CrashReporterError error;
    EXPECT_FALSE(crashing->purgePendingCrashReportAndReturnError(&error));
    EXPECT_EQ(CrashReporterError::OperatingSystem, error.code());
    EXPECT_EQ(ENOENT, error.posixError());
}

TEST(TelemetryCrashReporterTest, AnUncaughtExceptionIsReportedWithItsTypeAndText) {
    const RefPtr<TelemetryCrashReporter> throwing = reporter("test.crash.throw");
    const ChildEnd end = inChild([&] {
        if (!throwing->enableCrashReporterAndReturnError())
            return 1;
        throwPastEveryHandler();
        return 2;
    });
    EXPECT_EQ(SIGABRT, end.signal);
    const RefPtr<TelemetryCrashReport> report = pendingReport(*throwing);
    ASSERT_TRUE(report);
    ASSERT_TRUE(report->exceptionInfo());
    // The readable type name is expected, not the mangled form that typeid gives, such as
    // "St12out_of_range".
    EXPECT_EQ("std::out_of_range", report->exceptionInfo()->exceptionName());
    EXPECT_EQ("lap 4 of 3", report->exceptionInfo()->exceptionReason());
    EXPECT_EQ("SIGABRT", report->signalInfo().name());
    EXPECT_TRUE(crashedThread(*report));
}

TEST(TelemetryCrashReporterTest, EnablingIsOncePerProcessAndRefusesWhatCannotBeBuilt) {
    // A second enable, by the same or another reporter, is refused; so are callbacks after enabling.
    const ChildEnd twice = inChild([] {
        const RefPtr<TelemetryCrashReporter> first = reporter("test.enable.first");
        const RefPtr<TelemetryCrashReporter> second = reporter("test.enable.second");
        if (!first->enableCrashReporterAndReturnError())
            return 1;
        CrashReporterError error;
        if (first->enableCrashReporterAndReturnError(&error) ||
            error.code() != CrashReporterError::ResourceBusy)
            return 2;
        if (second->enableCrashReporterAndReturnError(&error) ||
            error.description() != "A CrashReporter instance has already been enabled")
            return 3;
        try {
            // This refusal comes as an exception, unlike that of enabling, which returns false and
            // fills in the error.
            first->setCrashCallbacks({});
            return 4;
        } catch (const CrashReporterException& exception) {
            if (std::string(exception.what()) != "The crash reporter has alread been enabled")
                return 5;
        }
        return 0;
    });
    EXPECT_EQ(0, twice.status);

    struct Case {
        const char* what;
        // A function rather than a ready reporter, so that each one is built inside the child that
        // tries it.
        std::function<RefPtr<TelemetryCrashReporter>()> make;
    };
    const Case refused[] = {
        {"Mach exceptions", [] { return reporter("test.enable.mach", Config(1, 0)); }},
        {"a file where the folder goes",
         [] {
             const RefPtr<TelemetryCrashReporter> blocked = reporter("test.enable.blocked");
             // The helper has just removed the folder. Its parents are made again, and then a
             // plain file takes its name, so the folder cannot be created.
             std::filesystem::create_directories(
                 std::filesystem::path(blocked->crashReportDirectory()).parent_path());
             std::ofstream(blocked->crashReportDirectory()) << "in the way";
             return blocked;
         }},
    };
    for (const Case& c : refused) {
        const ChildEnd end = inChild([&] {
            CrashReporterError error;
            const RefPtr<TelemetryCrashReporter> made = c.make();
            if (made->enableCrashReporterAndReturnError(&error) ||
                error.code() != CrashReporterError::OperatingSystem)
                return 1;
            // The flag stays set: no second try in this process.
            if (made->enableCrashReporterAndReturnError(&error) ||
                error.code() != CrashReporterError::ResourceBusy)
                return 2;
            return 0;
        });
        EXPECT_EQ(0, end.status) << c.what;
    }
}

TEST(TelemetryCrashReporterTest, TheFolderIsTheIdentifierWithSlashesAsUnderscores) {
    const RefPtr<TelemetryCrashReporter> made = reporter("net.wakeloop/beta/2");
    // Had the slashes stayed, the last path component would be just "2". Dots are kept.
    EXPECT_EQ("net.wakeloop_beta_2", std::filesystem::path(made->crashReportDirectory()).filename());
    EXPECT_EQ(made->crashReportDirectory() + "/live_report.wkcrash", made->crashReportPath());
    EXPECT_EQ(made->crashReportDirectory() + "/queued_reports", made->queuedCrashReportDirectory());
    EXPECT_EQ(0u, Config::defaultConfiguration().signalHandlerType());
    EXPECT_EQ(0u, Config::defaultConfiguration().symbolicationStrategy());
}

// A report its crash cut short is handed on as it stands, for the former session's crash record; the
// decoder is what refuses it.
TEST(TelemetryCrashReporterTest, APendingReportCutShortIsHandedOnAsItStandsAndOneFarLargerIsRefused) {
    const RefPtr<TelemetryCrashReporter> made = reporter("test.damaged");
    // Creates the folder without enabling the reporter; the stream below would not create it.
    ASSERT_TRUE(made->populateCrashReportDirectoryAndReturnError());
    const std::string cut("wkcrash\x01\x0a\x05", 10);
    // The temporary stream closes at the end of this statement, so all ten bytes are in the file
    // before it is loaded.
    std::ofstream(made->crashReportPath()) << cut;
    CrashReporterError error;
    const std::optional<Data> bytes = made->loadPendingCrashReportDataAndReturnError(&error);
    ASSERT_TRUE(bytes) << error.description();
    EXPECT_EQ(*bytes, Data(cut.begin(), cut.end()));
    EXPECT_FALSE(TelemetryCrashReport::initWithData(*bytes, &error));
    EXPECT_EQ(CrashReporterError::InvalidCrashReport, error.code());

    // Far larger than any report: refused by its size, unread.
    damageFile(made->crashReportPath(), Damage::Huge);
    const std::uint64_t readBefore = bytesReadByProcess();
    EXPECT_FALSE(made->loadPendingCrashReportDataAndReturnError(&error));
    // The counter covers the whole process, so small unrelated reads are allowed for: anything
    // under 1 MiB (1,048,576 bytes) passes.
    EXPECT_LT(bytesReadByProcess() - readBefore, 1u << 20);
    EXPECT_TRUE(made->purgePendingCrashReportAndReturnError());
}

TEST(TelemetryCrashReporterTest, ALiveReportOfTheCallingThread) {
    for (const unsigned strategy : {0u, 3u}) {
        const RefPtr<TelemetryCrashReporter> live = reporter("test.live", Config(0, strategy));
        CrashReporterError error;
        const std::optional<Data> data = live->generateLiveReportAndReturnError(&error);
        ASSERT_TRUE(data) << error.description();
        const RefPtr<TelemetryCrashReport> report = TelemetryCrashReport::initWithData(*data, &error);
        ASSERT_TRUE(report) << error.description();
        // No signal was raised; a live report carries SIGTRAP with TRAP_TRACE in its place.
        EXPECT_EQ("SIGTRAP", report->signalInfo().name());
        EXPECT_EQ("TRAP_TRACE", report->signalInfo().code());
        EXPECT_FALSE(report->images().empty());
        const TelemetryCrashReportThreadInfo* thread = crashedThread(*report);
        ASSERT_TRUE(thread);
        expectProcessorRegisters(*thread);
        EXPECT_FALSE(thread->stackFrames().empty());
        // Strategy 0 must leave every frame of the thread without a symbol, and 3 must name at
        // least one.
        EXPECT_EQ(strategy != 0, hasAnySymbol(*thread)) << strategy;
        // The calling thread is part of this report, so its thread count equals the number of
        // tasks.
        EXPECT_EQ(taskCount(), report->threads().size());
    }
}

TEST(TelemetryCrashReporterTest, ALiveReportOfAnotherThreadLeavesTheCallerOut) {
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    // Holds the kernel's thread id, which the report call takes. Zero means that the thread has
    // not stored it yet, and the loop below waits for that.
    std::atomic<pid_t> worker{0};
    std::thread waiting([&] {
        worker = static_cast<pid_t>(syscall(SYS_gettid));
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return done; });
    });
    while (!worker)
        std::this_thread::yield();

    const RefPtr<TelemetryCrashReporter> live = reporter("test.live.other");
    CrashReporterError error;
    const std::optional<Data> data = live->generateLiveReportWithThread(worker, &error);
    // Counted while the worker still waits, so that it is included. The ASSERTs come only after
    // the join: returning early with a joinable std::thread would terminate the process.
    const std::size_t tasks = taskCount();
    {
        // Setting the flag under the mutex keeps it from falling between the worker's check and
        // its sleep, where the wake-up would be lost.
        std::lock_guard lock(mutex);
        done = true;
    }
    wake.notify_all();
    waiting.join();

    ASSERT_TRUE(data) << error.description();
    const RefPtr<TelemetryCrashReport> report = TelemetryCrashReport::initWithData(*data, &error);
    ASSERT_TRUE(report) << error.description();
    // The caller is the one task missing: with two tasks, the report has one thread. The numbering
    // below must still run from 0 without a gap.
    EXPECT_EQ(tasks - 1, report->threads().size());
    for (std::size_t i = 0; i < report->threads().size(); ++i)
        EXPECT_EQ(i, report->threads()[i].threadNumber());
    const TelemetryCrashReportThreadInfo* thread = crashedThread(*report);
    ASSERT_TRUE(thread);
    expectProcessorRegisters(*thread);
    EXPECT_FALSE(thread->stackFrames().empty());

    // No such thread in this process: no report.
    EXPECT_FALSE(live->generateLiveReportWithThread(0x7fffffff, &error));
    EXPECT_EQ(ESRCH, error.posixError());
}
