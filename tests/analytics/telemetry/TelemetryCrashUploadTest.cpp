#include "analytics/telemetry/Telemetry.h"
#include "analytics/telemetry/TelemetryBodyReader.h"
#include "analytics/telemetry/TelemetryCrashReporting.h"
#include "analytics/telemetry/TelemetryError.h"
#include "analytics/telemetry/TelemetryGlobalVariableStorage.h"
#include "analytics/telemetry/TelemetrySession.h"
#include "analytics/telemetry/TelemetryUtil.h"
#include "analytics/telemetry/crash/TelemetryCrashReport.h"
#include "analytics/telemetry/crash/TelemetryCrashReporter.h"

#include "ForkedChild.h"
#include "platform/core/ServiceEndpoints.h"
#include "platform/loopback/LoopbackHttpServer.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::LoopbackHttpServer;
using namespace std::chrono_literals;

constexpr const char* kKey = "CRASHUPLOADKEY";

// Polls until `done`; the pause between looks leaves the core to the threads it waits for.
void waitUntil(const std::function<bool()>& done) {
    while (!done())
        std::this_thread::sleep_for(1ms);
}

// Whether the process has ended, leaving it to be waited for.
bool ended(pid_t process) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(process), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == process;
}

// A run of the game's analytics with crash reporting on: enabling and the analytics session belong to the
// whole process, so each run is a case of its own started in a fresh process by the test below.
void startWithCrashReporting() {
    TelemetryCrashReporting::setFactory(TelemetryCrashReporter::factory());
    Telemetry::setCrashReportingEnabled(true);
    Telemetry::startSession(kKey);
}

int* volatile gNowhere = reinterpret_cast<int*>(16);

} // namespace

// The run that crashes once its session's file is there, as it is in a game that ran a while.
TEST(TelemetryCrashUploadRun, CrashesWithItsSessionStarted) {
    if (!inFreshProcess())
        GTEST_SKIP() << "a run of TelemetryCrashUploadTest";
    startWithCrashReporting();
    waitUntil([] { return fs::exists(TelemetrySession::currentSessionFilePath()); });
    *gNowhere = 1;
}

// The next run, until the test has seen its upload and ends it.
TEST(TelemetryCrashUploadRun, StartsTheNextSession) {
    if (!inFreshProcess())
        GTEST_SKIP() << "a run of TelemetryCrashUploadTest";
    startWithCrashReporting();
    for (;;)
        ::pause();
}

// A run crashes with crash reporting on; the next run's session start saves the crashed session with the
// report, purges the file and uploads the session.
TEST(TelemetryCrashUploadTest, TheNextRunUploadsTheCrashedSessionWithItsReportAndPurgesIt) {
    fs::remove_all(TelemetryUtil::filePathDirectory());
    const RefPtr<TelemetryCrashReporter> reader = TelemetryCrashReporter::initWithConfiguration({});
    fs::remove(reader->crashReportPath());

    const ChildEnd crashed = FreshProcess("TelemetryCrashUploadRun.CrashesWithItsSessionStarted").wait();
    ASSERT_EQ(SIGSEGV, crashed.signal) << "exit status " << crashed.status;
    ASSERT_TRUE(reader->hasPendingCrashReport());

    LoopbackHttpServer server;
    FreshProcess next("TelemetryCrashUploadRun.StartsTheNextSession",
                      {platform::ServiceEndpoints::variable(platform::ServiceEndpoints::kAnalytics) + "=" +
                       server.url("")});
    ASSERT_TRUE(next.started());
    // The crashed run may have queued an upload of its own before it died (its other threads run on while
    // the report is written); the next run sends that one too, in any order.
    std::optional<TelemetryBodyReader::Error> crash;
    const auto findCrash = [&] {
        for (const LoopbackHttpServer::Request& request : server.requests()) {
            const std::string& body = request.body;
            std::string why;
            const std::optional<TelemetryBodyReader::Body> read = TelemetryBodyReader::read(
                TelemetryBodyReader::Bytes(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()),
                &why);
            EXPECT_TRUE(read) << why;
            for (const TelemetryBodyReader::Session& session :
                 read ? read->sessions : std::vector<TelemetryBodyReader::Session>())
                for (const TelemetryBodyReader::Error& error : session.errors)
                    if (error.type == TelemetryError::Crash)
                        crash = error;
        }
        return crash.has_value();
    };
    // Until the crash arrives, or the run ends without sending it.
    waitUntil([&] { return findCrash() || ended(next.pid()); });
    const ChildEnd end = next.stop();
    EXPECT_EQ(SIGKILL, end.signal) << "the next run ended by itself, status " << end.status;

    EXPECT_FALSE(fs::exists(reader->crashReportPath()));
    ASSERT_TRUE(crash);
    CrashReporterError error;
    const RefPtr<TelemetryCrashReport> report = TelemetryCrashReport::initWithData(crash->report, &error);
    ASSERT_TRUE(report) << error.description();
    EXPECT_EQ("SIGSEGV", report->signalInfo().name());
    fs::remove_all(TelemetryUtil::filePathDirectory());
}
