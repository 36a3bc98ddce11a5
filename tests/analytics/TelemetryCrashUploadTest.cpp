#include "analytics/Telemetry.h"
#include "analytics/TelemetryBodyReader.h"
#include "analytics/TelemetryCrashReporting.h"
#include "analytics/TelemetryError.h"
#include "analytics/TelemetryGlobalVariableStorage.h"
#include "analytics/TelemetrySession.h"
#include "analytics/TelemetryUtil.h"
#include "analytics/crash/TelemetryCrashReport.h"
#include "analytics/crash/TelemetryCrashReporter.h"

#include "platform/ServiceEndpoints.h"
#include "platform/loopback/LoopbackHttpServer.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::LoopbackHttpServer;
using namespace std::chrono_literals;

constexpr const char* kKey = "CRASHUPLOADKEY";

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 15s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// A run of the game's analytics with crash reporting on, in a child process: enabling and the analytics
// session belong to the whole process.
pid_t runWithCrashReporting(const std::function<void()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        TelemetryCrashReporting::setFactory(TelemetryCrashReporter::factory());
        Telemetry::setCrashReportingEnabled(true);
        body();
        _exit(0);
    }
    return child;
}

int* volatile gNowhere = reinterpret_cast<int*>(16);

} // namespace

// A run crashes with crash reporting on; the next run's session start saves the crashed session with the
// report, purges the file and uploads the session.
TEST(TelemetryCrashUploadTest, TheNextRunUploadsTheCrashedSessionWithItsReportAndPurgesIt) {
    fs::remove_all(TelemetryUtil::filePathDirectory());
    const RefPtr<TelemetryCrashReporter> reader = TelemetryCrashReporter::initWithConfiguration({});
    fs::remove(reader->crashReportPath());

    const pid_t crashing = runWithCrashReporting([] {
        Telemetry::startSession(kKey);
        // The session's file is there before the crash, as it is in a game that ran a while.
        waitFor([] { return fs::exists(TelemetrySession::currentSessionFilePath()); });
        *gNowhere = 1;
    });
    int status = 0;
    waitpid(crashing, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(SIGSEGV, WTERMSIG(status));
    ASSERT_TRUE(reader->hasPendingCrashReport());

    LoopbackHttpServer server;
    platform::ServiceEndpoints::set(platform::ServiceEndpoints::kAnalytics, server.url(""));
    const pid_t next = runWithCrashReporting([] {
        Telemetry::startSession(kKey);
        // Until the test has seen the upload and ends this run.
        std::this_thread::sleep_for(30s);
    });
    EXPECT_TRUE(waitFor([&] { return !server.requests().empty(); }));
    kill(next, SIGKILL);
    waitpid(next, &status, 0);
    platform::ServiceEndpoints::set(platform::ServiceEndpoints::kAnalytics, std::nullopt);

    EXPECT_FALSE(fs::exists(reader->crashReportPath()));
    const std::vector<LoopbackHttpServer::Request> requests = server.requests();
    ASSERT_FALSE(requests.empty());
    const std::string& body = requests.front().body;
    std::string why;
    const std::optional<TelemetryBodyReader::Body> read = TelemetryBodyReader::read(
        TelemetryBodyReader::Bytes(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()), &why);
    ASSERT_TRUE(read) << why;
    const TelemetryBodyReader::Error* crash = nullptr;
    for (const TelemetryBodyReader::Session& session : read->sessions)
        for (const TelemetryBodyReader::Error& error : session.errors)
            if (error.type == TelemetryError::Crash)
                crash = &error;
    ASSERT_TRUE(crash);
    CrashReporterError error;
    const RefPtr<TelemetryCrashReport> report = TelemetryCrashReport::initWithData(crash->report, &error);
    ASSERT_TRUE(report) << error.description();
    EXPECT_EQ("SIGSEGV", report->signalInfo().name());
    fs::remove_all(TelemetryUtil::filePathDirectory());
}
