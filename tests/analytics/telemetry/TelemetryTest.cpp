#include "TelemetryAnalyticsFixture.h"

#include "analytics/telemetry/Telemetry.h"
#include "analytics/telemetry/TelemetryBodyReader.h"
#include "analytics/telemetry/TelemetryCrashReporting.h"
#include "analytics/telemetry/TelemetryImpl.h"

#include "platform/core/NotificationCenter.h"

#include <cstdio>
#include <stdexcept>

namespace {

using platform::NotificationCenter;
using platform::PropertyValue;
using Settings = TelemetryGlobalVariableStorage;

constexpr const char* kAnalyticsKey = "ANALYTICSTESTKEY";

class TelemetryTest : public TelemetryAnalyticsFixture {
protected:
    void TearDown() override {
        Telemetry::shutdown();
        TelemetryUtil::setLogLevel(TelemetryUtil::kDefaultLogLevel);
        TelemetryAnalyticsFixture::TearDown();
    }

    static RefPtr<TelemetryImpl> current() { return TelemetrySession::currentSession(); }
    // What the running session holds, read on its queue.
    template <class F>
    static auto inspect(F read) {
        decltype(read(std::declval<TelemetrySession&>())) value{};
        current()->inspectSession([&](TelemetrySession* session) {
            ASSERT_NE(session, nullptr);
            value = read(*session);
        });
        return value;
    }
    static std::optional<Date> sessionStart() {
        return inspect([](TelemetrySession& s) { return s.startTime(); });
    }
};

// The application comes back after a pause: within the continue interval the session goes on, after it a
// new one starts.
TEST_F(TelemetryTest, BecomingActiveResumesWithinTenSecondsAndStartsANewSessionAfter) {
    Telemetry::startSession(kAnalyticsKey);
    const std::optional<Date> first = sessionStart();
    ASSERT_EQ(first, std::optional<Date>(now()));

    // No pause stored: becoming active resumes, elapsed 0.
    NotificationCenter::defaultCenter().post(NotificationCenter::kDidBecomeActive);
    EXPECT_EQ(sessionStart(), first);

    struct Case {
        double pause;
        bool sameSession;
    };
    // A millisecond and a half more: seconds since 1970 in a double resolve a quarter of a microsecond, and
    // the interval's milliseconds are cut toward zero.
    for (const Case& c : {Case{10.0, true}, Case{10.0015, false}}) {
        SCOPED_TRACE(c.pause);
        const std::optional<Date> before = sessionStart();
        NotificationCenter::defaultCenter().post(NotificationCenter::kWillResignActive);
        // The pause has run on the session's queue.
        current()->inspectSession([](TelemetrySession*) {});
        advance(c.pause);
        NotificationCenter::defaultCenter().post(NotificationCenter::kWillEnterForeground);
        NotificationCenter::defaultCenter().post(NotificationCenter::kDidBecomeActive);
        EXPECT_EQ(sessionStart() == before, c.sameSession);
        EXPECT_FALSE(inspect([](TelemetrySession& s) { return s.isPaused(); }));
        if (c.sameSession) {
            EXPECT_EQ(inspect([](TelemetrySession& s) { return s.totalPauseIntervalMillis(); }), 10000);
        }
    }
}

TEST_F(TelemetryTest, ASecondStartLogsThatItWasCalledAlreadyAndChangesNothing) {
    Telemetry::startSession(kAnalyticsKey);
    const std::optional<Date> first = sessionStart();
    TelemetryUtil::setLogLevel(TelemetryUtil::kVerboseLogLevel);
    advance(5);
    testing::internal::CaptureStderr();
    Telemetry::startSession("ANOTHERKEY");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(
        log.find(
            "Telemetry: startSession has been called already. It should only be called once. Returning."),
        std::string::npos)
        << log;
    EXPECT_EQ(current()->apiKey(), kAnalyticsKey);
    EXPECT_EQ(sessionStart(), first);
}

// The facade refuses what it cannot take: a name that is not text, and an application version once a
// session runs.
TEST_F(TelemetryTest, ANumberAsEventNameAndALateAppVersionAreRefused) {
    Telemetry::setAppVersion("1.0");
    Telemetry::startSession(kAnalyticsKey);
    Telemetry::logEvent(42);
    Telemetry::logEvent("race", PropertyValue::Dictionary{{"track", 4}});
    Telemetry::logError(7, "message", "exception");
    Telemetry::setAppVersion("2.0");
    EXPECT_EQ(Settings::sharedInstance()->appVersion(), "1.0");
    EXPECT_EQ(inspect([](TelemetrySession& s) { return s.appVersion(); }), "1.0");
    EXPECT_EQ(inspect([](TelemetrySession& s) { return s.eventLog().size(); }), 1u);
    EXPECT_EQ(inspect([](TelemetrySession& s) { return s.eventCounts().size(); }), 1u);
    EXPECT_EQ(inspect([](TelemetrySession& s) { return s.totalErrorCount(); }), 0);
}

// At log level 2 an error is logged as it is recorded and once more when complete, whether the exception
// comes as an object or as its description; an ended timed event is logged with its end.
TEST_F(TelemetryTest, ErrorsAreLoggedBeforeAndAfterRecordingAndAnEndedEventWithItsEnd) {
    Telemetry::startSession(kAnalyticsKey);
    TelemetryUtil::setLogLevel(TelemetryUtil::kVerboseLogLevel);
    testing::internal::CaptureStderr();
    Telemetry::logEvent("race", {}, true);
    advance(2.5);
    Telemetry::endTimedEvent("race", {});
    const std::out_of_range thrown("vector::at");
    Telemetry::logError("Object", "Crash!", &thrown);
    Telemetry::logError("Text", "Crash!", "std::out_of_range: vector::at");
    const std::optional<Date> ended =
        inspect([](TelemetrySession& s) { return s.eventLog().at(0)->ended(); });
    const std::string log = testing::internal::GetCapturedStderr();

    ASSERT_TRUE(ended);
    char endedLine[96];
    std::snprintf(endedLine, sizeof endedLine, "TelemetrySession: event named[race] ended at %.3f\n",
                  TelemetryProtocolData::secondsSince1970(*ended));
    EXPECT_NE(log.find(endedLine), std::string::npos) << log;
    for (const std::string id : {"Object", "Text"}) {
        const std::string line = "TelemetrySession: Recording error id[" + id +
                                 "] with message[Crash!] and exception[std::out_of_range: vector::at]";
        const std::size_t before = log.find(line + "\n");
        EXPECT_NE(before, std::string::npos) << id << "\n" << log;
        EXPECT_NE(log.find(line + " complete\n", before), std::string::npos) << id << "\n" << log;
    }
}

// The application's key never reaches the log at the default level, from the start to an error.
TEST_F(TelemetryTest, TheDefaultLogLevelPrintsNoKey) {
    testing::internal::CaptureStderr();
    Telemetry::startSession(kAnalyticsKey);
    Telemetry::logError("Uncaught", "Crash!", "boom");
    Telemetry::endSession();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find(kAnalyticsKey), std::string::npos) << log;
}

// The running session reaches its end at termination: it is saved for the next start and its file goes.
TEST_F(TelemetryTest, TerminationEndsTheSessionAndSavesIt) {
    Telemetry::setSessionReportsOnCloseEnabled(false);
    Telemetry::startSession(kAnalyticsKey);
    Telemetry::logError("Uncaught", "Crash!", "boom");
    NotificationCenter::defaultCenter().post(NotificationCenter::kWillTerminate);
    EXPECT_FALSE(std::filesystem::exists(TelemetrySession::currentSessionFilePath()));
    ASSERT_EQ(TelemetrySession::savedSessions().size(), 1u);
}

} // namespace

namespace {

// A crash reporter that left a report behind at the last run, and makes live reports on request.
class FakeCrashReporter : public TelemetryCrashReporting {
public:
    bool enableCrashReporter(std::string*) override { return enabled = true; }
    bool hasPendingCrashReport() const override { return pending; }
    std::optional<Data> loadPendingCrashReportData(std::string*) const override { return Data{0xDE, 0xAD}; }
    bool purgePendingCrashReport(std::string*) override {
        pending = false;
        return true;
    }
    std::optional<Data> generateLiveReport(std::string*) override { return Data{0x11, 0x22, 0x33}; }
    bool reportUncaughtException(const std::string&, const std::string&) override { return false; }

    bool enabled = false;
    bool pending = true;
};

TEST_F(TelemetryTest, WithoutACrashReporterTheSwitchIsKeptAndErrorsCarryNoReport) {
    TelemetryCrashReporting::setFactory(nullptr);
    TelemetryUtil::setLogLevel(TelemetryUtil::kVerboseLogLevel);
    Telemetry::setCrashReportingEnabled(true);
    testing::internal::CaptureStderr();
    Telemetry::startSession(kAnalyticsKey);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Telemetry: Failed to initialize crash reporter: "), std::string::npos) << log;
    EXPECT_TRUE(Settings::sharedInstance()->crashReportingEnabled());
    Telemetry::logError("Uncaught", "Crash!", "boom");
    EXPECT_TRUE(inspect([](TelemetrySession& s) { return s.errors().at(0)->reportData(); }).empty());
}

// The run before crashed: its session is saved as crashed with the report, which the reporter lets go;
// errors of this run carry the live report of their moment.
TEST_F(TelemetryTest, ACrashReporterGivesTheFormerSessionItsReportAndErrorsTheirLiveOne) {
    RefPtr<TelemetrySession> former = newSession(); // left in its file, as by a run that died
    former = nullptr;
    const auto reporter = RefPtr<FakeCrashReporter>::make();
    int made = 0;
    TelemetryCrashReporting::setFactory(
        [&](int handlerType, int symbolication) -> RefPtr<TelemetryCrashReporting> {
            ++made;
            EXPECT_EQ(handlerType, TelemetryCrashReporting::kSignalHandlerTypeSignals);
            EXPECT_EQ(symbolication, TelemetryCrashReporting::kSymbolicationStrategyAll);
            return reporter;
        });
    Telemetry::setCrashReportingEnabled(true);
    Telemetry::setSessionReportsOnCloseEnabled(false);
    Telemetry::startSession(kAnalyticsKey);
    Telemetry::logError("Uncaught", "Crash!", "boom");
    EXPECT_EQ(inspect([](TelemetrySession& s) { return s.errors().at(0)->reportData(); }),
              (TelemetrySession::Data{0x11, 0x22, 0x33}));
    TelemetryCrashReporting::setFactory(nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(reporter->enabled);
    EXPECT_FALSE(reporter->pending) << "purged once saved";

    // The start's upload took it (no endpoint: its body stays stored).
    const std::vector<TelemetryBodyReader::Body> bodies = bodiesOnDisk();
    ASSERT_EQ(bodies.size(), 1u);
    ASSERT_EQ(bodies[0].sessions.size(), 1u);
    const TelemetryBodyReader::Session& record = bodies[0].sessions[0];
    ASSERT_EQ(record.errors.size(), 1u);
    EXPECT_EQ(record.errors[0].type, TelemetryError::Crash);
    EXPECT_EQ(record.errors[0].report, (TelemetrySession::Data{0xDE, 0xAD}));
}

} // namespace

namespace {

// Launch options reach every upload: the known keys as one-element lists, an annotation's entries as text.
TEST_F(TelemetryTest, LaunchOptionsAreKeptAsTextAndUploaded) {
    Telemetry::setLaunchOptions(PropertyValue::Dictionary{
        {"UIApplicationLaunchOptionsURLKey", "wakeloop://race/4"},
        {"UIApplicationLaunchOptionsLocationKey", true},
        {"UIApplicationLaunchOptionsAnnotationKey",
         PropertyValue::Dictionary{{"campaign", "spring"}, {"ids", PropertyValue::Array{1, "two"}}}}});
    RefPtr<TelemetrySession> session = newSession();
    TelemetrySession::Data body;
    onQueue([&] { body = session->dataForSessions({}); });
    const std::optional<TelemetryBodyReader::Body> read = TelemetryBodyReader::read(body);
    ASSERT_TRUE(read);
    using Option = std::pair<std::string, std::vector<std::string>>;
    const std::vector<Option> expected = {
        {"UIApplicationLaunchOptionsLocationKeyFlag", {"1"}},
        {"UIApplicationLaunchOptionsURLKey", {"wakeloop://race/4"}},
        {"campaign", {"spring"}},
        {"ids", {"1", "two"}},
    };
    EXPECT_EQ(read->launchOptions, expected);
}

} // namespace
