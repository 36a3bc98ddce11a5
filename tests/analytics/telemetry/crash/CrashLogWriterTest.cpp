#include "analytics/crashasync/CrashLogWriter.h"
#include "analytics/crashasync/TelemetryCrashProcessInfo.h"
#include "analytics/crashasync/crash_async_read.h"
#include "analytics/telemetry/crash/TelemetryCrashHostInfo.h"
#include "analytics/telemetry/crash/TelemetryCrashReport.h"

#include "ForkedChild.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The process's images with their symbols, listed once for every case.
const crash_async_image_list& processImages() {
    static crash_async_image_list* images = [] {
        auto* list = new crash_async_image_list;
        list->loadLoadedImages(true);
        return list;
    }();
    return *images;
}

struct Written {
    int result = -1;
    Bytes file;
};

// The report of a captured state, with the calling thread as the crashed one, written into a temporary file
// of that limit and read back.
Written writeCaptured(const CrashLogWriter& writer, crash_async_thread_state* state, std::size_t limit,
                      crash_async_file::WriteFunction writeFunction, const CrashLogWriter::Signal& signal) {
    char path[] = "/tmp/crash_log_writer.XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    Written written;
    crash_async_file file(fd, limit, writeFunction);
    written.result =
        writer.write(static_cast<pid_t>(syscall(SYS_gettid)), state, processImages(), file, signal);
    file.close();
    std::ifstream in(path, std::ios::binary);
    written.file.assign(std::istreambuf_iterator<char>(in), {});
    unlink(path);
    return written;
}

// Runs `write` with the registers captured here; answers its result.
int withCapturedState(const std::function<int(crash_async_thread_state*)>& write) {
    return crash_async_thread_state::capture(
        [](crash_async_thread_state* state, void* context) {
            return (*static_cast<const std::function<int(crash_async_thread_state*)>*>(context))(state);
        },
        const_cast<std::function<int(crash_async_thread_state*)>*>(&write));
}

// Writes the report with the calling thread as the crashed one, its registers captured here.
Written writeReport(const CrashLogWriter& writer, std::size_t limit = crash_async_file::kDefaultLimit,
                    crash_async_file::WriteFunction writeFunction = nullptr,
                    CrashLogWriter::Signal signal = {SIGSEGV, SEGV_MAPERR, 0x10}) {
    Written written;
    withCapturedState([&](crash_async_thread_state* state) {
        written = writeCaptured(writer, state, limit, writeFunction, signal);
        return written.result;
    });
    return written;
}

// One captured state's report written whole, then into a file whose limit `cut` computes from the whole
// report's size. Reports of two captures differ in size (the frames the walk finds on the stack), so a cut
// is measured on the very report it cuts.
struct WholeAndCut {
    Written whole;
    Written cut;
};
WholeAndCut writeWholeAndCut(const CrashLogWriter& writer,
                             const std::function<std::size_t(std::size_t)>& cut) {
    WholeAndCut written;
    const CrashLogWriter::Signal signal{SIGSEGV, SEGV_MAPERR, 0x10};
    withCapturedState([&](crash_async_thread_state* state) {
        written.whole = writeCaptured(writer, state, crash_async_file::kDefaultLimit, nullptr, signal);
        written.cut = writeCaptured(writer, state, cut(written.whole.file.size()), nullptr, signal);
        return written.cut.result;
    });
    return written;
}

RefPtr<TelemetryCrashReport> decode(const Bytes& file, std::string* why = nullptr) {
    CrashReporterError error;
    RefPtr<TelemetryCrashReport> report = TelemetryCrashReport::initWithData(file, &error);
    if (why)
        *why = error.description();
    return report;
}

} // namespace

TEST(CrashLogWriterTest, WritesAWholeReportTheDecoderReads) {
    CrashLogWriter writer;
    ASSERT_EQ(CRASH_ESUCCESS, writer.init("net.wakeloop.test", "7", CRASH_SYMBOL_STRATEGY_ALL, false));
    std::vector<std::uint64_t> throwSite(600, reinterpret_cast<std::uintptr_t>(&writeReport));
    writer.setException("std::runtime_error", "the water ran out", throwSite);
    const Written written = writeReport(writer);
    ASSERT_EQ(CRASH_ESUCCESS, written.result);

    std::string why;
    const RefPtr<TelemetryCrashReport> report = decode(written.file, &why);
    ASSERT_TRUE(report) << why;
    EXPECT_EQ("net.wakeloop.test", report->applicationInfo().applicationIdentifier());
    EXPECT_EQ("7", report->applicationInfo().applicationVersion());
    EXPECT_EQ("SIGSEGV", report->signalInfo().name());
    EXPECT_EQ("SEGV_MAPERR", report->signalInfo().code());
    EXPECT_EQ(0x10u, report->signalInfo().address());
    EXPECT_TRUE(report->uuidRef());
    ASSERT_TRUE(report->processInfo());
    EXPECT_EQ(static_cast<std::uint32_t>(getpid()), report->processInfo()->processID());
    EXPECT_EQ(static_cast<std::uint32_t>(getppid()), report->processInfo()->parentProcessID());
    EXPECT_TRUE(report->processInfo()->processPath());
    // The firmware's product name, or on a machine without one its architecture: never unknown.
    ASSERT_TRUE(report->machineInfo());
    ASSERT_TRUE(report->machineInfo()->modelName());
    EXPECT_FALSE(report->machineInfo()->modelName()->empty());

    std::size_t crashed = 0;
    for (std::size_t i = 0; i < report->threads().size(); ++i) {
        const TelemetryCrashReportThreadInfo& thread = report->threads()[i];
        EXPECT_EQ(i, thread.threadNumber());
        if (!thread.crashed())
            continue;
        ++crashed;
        ASSERT_GE(thread.registers().size(), 3u);
#if defined(__x86_64__)
        EXPECT_EQ("rip", thread.registers()[0].registerName());
        EXPECT_EQ("rbp", thread.registers()[1].registerName());
        EXPECT_EQ("rsp", thread.registers()[2].registerName());
#endif
        ASSERT_GE(thread.stackFrames().size(), 2u);
        // The first frame is where the capture returns to: this test's helpers (the capture's own, unless
        // the compiler folded it into the report helper, which then comes first).
        ASSERT_TRUE(thread.stackFrames()[0].symbolInfo());
        ASSERT_TRUE(thread.stackFrames()[1].symbolInfo());
        const std::string first = thread.stackFrames()[0].symbolInfo()->symbolName();
        const std::string second = thread.stackFrames()[1].symbolInfo()->symbolName();
        EXPECT_TRUE(first.find("writeReport") != std::string::npos ||
                    (first.find("withCapturedState") != std::string::npos &&
                     second.find("writeReport") != std::string::npos))
            << first << " then " << second;
    }
    EXPECT_EQ(1u, crashed);
    EXPECT_FALSE(report->images().empty());

    ASSERT_TRUE(report->exceptionInfo());
    EXPECT_EQ("std::runtime_error", report->exceptionInfo()->exceptionName());
    EXPECT_EQ("the water ran out", report->exceptionInfo()->exceptionReason());
    ASSERT_TRUE(report->exceptionInfo()->stackFrames());
    EXPECT_EQ(CrashLogWriter::kMaxExceptionFrames, report->exceptionInfo()->stackFrames()->size());
}

TEST(CrashLogWriterTest, APartPastTheLimitIsLeftOutWholeAndARequiredOneEndsTheReport) {
    CrashLogWriter writer;
    ASSERT_EQ(CRASH_ESUCCESS, writer.init("net.wakeloop.test", "7", CRASH_SYMBOL_STRATEGY_ALL, false));

    // A limit inside the images: the images that do not fit are left out, each whole, and the report is
    // whole without them, its threads and signal intact.
    for (const std::size_t cut : {std::size_t{1}, std::size_t{200}}) {
        const WholeAndCut written =
            writeWholeAndCut(writer, [cut](std::size_t whole) { return whole - cut; });
        ASSERT_EQ(CRASH_ESUCCESS, written.whole.result);
        EXPECT_EQ(CRASH_ESUCCESS, written.cut.result) << cut;
        EXPECT_LE(written.cut.file.size(), written.whole.file.size() - cut);
        std::string why;
        const RefPtr<TelemetryCrashReport> report = decode(written.cut.file, &why);
        ASSERT_TRUE(report) << cut << " bytes short: " << why;
        const RefPtr<TelemetryCrashReport> whole = decode(written.whole.file);
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->threads().size(), report->threads().size()) << cut;
        EXPECT_LT(report->images().size(), whole->images().size()) << cut;
        EXPECT_GT(report->images().size(), 0u) << cut;
        EXPECT_EQ("SIGSEGV", report->signalInfo().name());
    }

    // A limit that leaves no room for a required part: the report ends there and is no report.
    const WholeAndCut tiny = writeWholeAndCut(writer, [](std::size_t) { return std::size_t{100}; });
    EXPECT_EQ(CRASH_OUTPUT_ERR, tiny.cut.result);
    EXPECT_LE(tiny.cut.file.size(), 100u);
    EXPECT_FALSE(decode(tiny.cut.file));

    // A disk that refuses the second write: nothing after it is written, no gap is left.
    static int calls = 0;
    calls = 0;
    const Written failed = writeReport(writer, crash_async_file::kDefaultLimit,
                                       [](int fd, const void* data, std::size_t length) -> ssize_t {
                                           if (++calls == 2) {
                                               errno = EIO;
                                               return -1;
                                           }
                                           return ::write(fd, data, length);
                                       });
    EXPECT_EQ(CRASH_OUTPUT_ERR, failed.result);
    EXPECT_FALSE(decode(failed.file));
}

TEST(CrashLogWriterTest, NamesSignalsAndCodes) {
    struct Case {
        int number;
        int code;
        const char* name;
        const char* codeName;
    };
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, "SIGSEGV", "SEGV_MAPERR"},
        {SIGBUS, BUS_ADRERR, "SIGBUS", "BUS_ADRERR"},
        {SIGFPE, FPE_INTDIV, "SIGFPE", "FPE_INTDIV"},
        {SIGTRAP, TRAP_TRACE, "SIGTRAP", "TRAP_TRACE"},
        {SIGABRT, 0, "SIGABRT", "#0"},
        {SIGABRT, SI_TKILL, "SIGABRT", "#-6"},
        {SIGILL, 99, "SIGILL", "#99"},
        {77, 3, "#77", "#3"},
    };
    for (const Case& c : cases) {
        char buffer[16];
        char codeBuffer[16];
        EXPECT_STREQ(c.name, CrashLogWriter::signalName(c.number, buffer, sizeof buffer));
        EXPECT_STREQ(c.codeName,
                     CrashLogWriter::signalCodeName(c.number, c.code, codeBuffer, sizeof codeBuffer));
    }
}

TEST(CrashLogWriterTest, ReadsProcessAndKernelFacts) {
    const auto stat = TelemetryCrashProcessInfo::parseStat(
        "4242 (odd) name)) S 17 4242 4242 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 1 0 987654 1000 100");
    ASSERT_TRUE(stat);
    EXPECT_EQ(4242, stat->pid);
    EXPECT_EQ("odd) name)", stat->name);
    EXPECT_EQ(17, stat->parentProcessID);
    EXPECT_EQ(987654u, stat->startTicks);
    EXPECT_FALSE(TelemetryCrashProcessInfo::parseStat("4242 (short) S 17"));
    EXPECT_FALSE(
        TelemetryCrashProcessInfo::parseStat("x (name) S 17 4242 4242 0 -1 4 1 0 0 0 1 2 0 0 20 0 1 0 9"));

    EXPECT_EQ(0, TelemetryCrashProcessInfo::parseTracerPid("Name:\tx\nTracerPid:\t0\nUid:\t0\n"));
    EXPECT_EQ(99, TelemetryCrashProcessInfo::parseTracerPid("TracerPid:\t99\n"));
    EXPECT_FALSE(TelemetryCrashProcessInfo::parseTracerPid("Name:\tx\n"));

    const auto self = TelemetryCrashProcessInfo::currentProcessInfo();
    ASSERT_TRUE(self);
    EXPECT_EQ(getpid(), self->processID());
    EXPECT_EQ(getppid(), self->parentProcessID());
    EXPECT_GT(self->startTime(), 1500000000);

    TelemetryCrashHostInfo::Version version;
    EXPECT_TRUE(TelemetryCrashHostInfo::parseRelease("6.1.0-13-amd64", &version));
    EXPECT_EQ(6u, version.major);
    EXPECT_EQ(1u, version.minor);
    EXPECT_EQ(0u, version.revision);
    TelemetryCrashHostInfo::Version partial;
    EXPECT_FALSE(TelemetryCrashHostInfo::parseRelease("5.15", &partial));
    EXPECT_EQ(5u, partial.major);
    EXPECT_EQ(15u, partial.minor);
}

// A second exception on one record is a programming error: asserted in a build with assertions (a death
// test, so its own process); a build without them keeps the first, and the report carries it.
TEST(CrashLogWriterOwnProcess, ASecondExceptionIsAProgrammingErrorAndTheFirstStays) {
    OWN_PROCESS();
    CrashLogWriter writer;
    ASSERT_EQ(CRASH_ESUCCESS, writer.init("net.wakeloop.test", "7", CRASH_SYMBOL_STRATEGY_NONE, false));
    writer.setException("std::length_error", "the first");
    EXPECT_DEBUG_DEATH(writer.setException("std::out_of_range", "the second"),
                       "assertion failed: CrashLogWriter: a second exception set on one record");
    const Written written = writeReport(writer);
    ASSERT_EQ(CRASH_ESUCCESS, written.result);
    std::string why;
    const RefPtr<TelemetryCrashReport> report = decode(written.file, &why);
    ASSERT_TRUE(report) << why;
    ASSERT_TRUE(report->exceptionInfo());
    EXPECT_EQ("std::length_error", report->exceptionInfo()->exceptionName());
    EXPECT_EQ("the first", report->exceptionInfo()->exceptionReason());
}
