#include "analytics/telemetry/Telemetry.h"
#include "analytics/telemetry/TelemetryBodyReader.h"
#include "analytics/telemetry/TelemetryDataSenderBlockInfo.h"
#include "analytics/telemetry/TelemetryImpl.h"
#include "analytics/telemetry/TelemetrySession.h"
#include "analytics/telemetry/TelemetryUtil.h"

#include "ForkedChild.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ServiceEndpoints.h"
#include "platform/loopback/LoopbackHttpServer.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <thread>

namespace {

using platform::LoopbackHttpServer;
using namespace std::chrono_literals;

constexpr const char* kDeliveryKey = "DELIVERYTESTKEY";
// What a run does between its start and its end (see TelemetryDeliveryRun.GoesToTheBackgroundOnTheWay).
constexpr const char* kBackgroundVariable = "WAKELOOP_TEST_BACKGROUND";

// The service's reply with no cookies: the chunk, its length, a word, the count and the closing word.
std::string emptyCookieReply() {
    return std::string{'\x01', '\x1E', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

// How many times the service received each session (by its start), from the `from`-th request on.
std::map<std::int64_t, int> sessionsReceived(const LoopbackHttpServer& service, std::size_t from = 0) {
    std::map<std::int64_t, int> received;
    const std::vector<LoopbackHttpServer::Request> requests = service.requests();
    for (std::size_t i = from; i < requests.size(); ++i) {
        std::string why;
        const std::optional<TelemetryBodyReader::Body> body = TelemetryBodyReader::read(
            TelemetryBodyReader::Bytes(reinterpret_cast<const std::uint8_t*>(requests[i].body.data()),
                                       requests[i].body.size()),
            &why);
        EXPECT_TRUE(body) << why;
        if (body)
            for (const TelemetryBodyReader::Session& session : body->sessions)
                ++received[session.start];
    }
    return received;
}

// No block is left in the analytics folder to send again.
void expectNoBlockLeft() {
    for (const auto& entry : std::filesystem::directory_iterator(TelemetryUtil::filePathDirectory()))
        EXPECT_FALSE(TelemetryDataSenderBlockInfo::isBlockIdentifier(entry.path().filename().string()))
            << "a block left to send again: " << entry.path();
}

// Whether the current session's pause has uploaded it: it can no longer resume.
bool uploadedAtItsPause() {
    bool uploaded = false;
    if (const RefPtr<TelemetryImpl> current = TelemetrySession::currentSession())
        current->inspectSession(
            [&](TelemetrySession* session) { uploaded = session && session->sentAtPause(); });
    return uploaded;
}

// The service, slow to answer: it takes the uploads two by two and answers each pair half a second after
// its second came, so that a run's start's upload is still unanswered when its end's comes, and both are
// answered while the run's end waits for them (at most 2 s). The half second is the service's own time, the
// one wait here that stays a time: no event tells when a run that did not wait would have cancelled its
// uploads, which it has done by then. The service's end answers what it holds.
class PairingService {
public:
    PairingService() : _server([this](const LoopbackHttpServer::Request&) { return answer(); }) {}
    ~PairingService() {
        {
            std::lock_guard lock(_mutex);
            _ending = true;
        }
        _changed.notify_all();
    }

    const LoopbackHttpServer& server() const { return _server; }

private:
    LoopbackHttpServer::Reply answer() {
        std::unique_lock lock(_mutex);
        const std::size_t pairEnd = (_arrived / 2 + 1) * 2;
        ++_arrived;
        _changed.notify_all();
        _changed.wait(lock, [&] { return _arrived >= pairEnd || _ending; });
        return LoopbackHttpServer::Reply::delayed(0.5, emptyCookieReply());
    }

    std::mutex _mutex;
    std::condition_variable _changed;
    std::size_t _arrived = 0;
    bool _ending = false;
    // Last, so that it goes first, once the destructor has let its held requests go.
    LoopbackHttpServer _server;
};

} // namespace

// One run of the game's analytics that ends normally, as the game's quit does. Its start's upload runs
// while it ends (see ASlowServiceReceivesEachSessionOfTwoNormalRunsOnce).
TEST(TelemetryDeliveryRun, StartsAndEndsNormally) {
    if (!inFreshProcess())
        GTEST_SKIP() << "a run of TelemetryDeliveryTest";
    Telemetry::startSession(kDeliveryKey);
    platform::NotificationCenter::defaultCenter().post(platform::NotificationCenter::kWillTerminate);
}

// One run that goes to the background on its way, as the game hears the window lose and regain the focus:
// "back" at once, "ended" there (a SIGTERM's quit), or "back late", once the session could no longer
// resume: the continue interval made a second, its pause's upload has taken it (a second later, on the
// analytics queue's clock). Nothing else here waits for time: the session's every step runs in order on
// that queue.
TEST(TelemetryDeliveryRun, GoesToTheBackgroundOnTheWay) {
    if (!inFreshProcess())
        GTEST_SKIP() << "a run of TelemetryDeliveryTest";
    const std::string plan = std::getenv(kBackgroundVariable) ? std::getenv(kBackgroundVariable) : "";
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    if (plan == "back late")
        Telemetry::setSessionContinueSeconds(1);
    Telemetry::startSession(kDeliveryKey);
    center.post(platform::NotificationCenter::kWillResignActive);
    if (plan != "ended") {
        if (plan == "back late")
            while (!uploadedAtItsPause())
                std::this_thread::sleep_for(1ms);
        center.post(platform::NotificationCenter::kWillEnterForeground);
        center.post(platform::NotificationCenter::kDidBecomeActive);
    }
    center.post(platform::NotificationCenter::kWillTerminate);
}

// A session that went to the background reaches the service once, whether it came back, ended there, or
// came back too late to go on (then its successor reaches it once too).
TEST(TelemetryDeliveryTest, ASessionThatWentToTheBackgroundReachesTheServiceOnce) {
    std::filesystem::remove_all(TelemetryUtil::filePathDirectory());
    LoopbackHttpServer service([](const LoopbackHttpServer::Request&) {
        return LoopbackHttpServer::Reply(200, emptyCookieReply());
    });
    const std::string endpoint =
        platform::ServiceEndpoints::variable(platform::ServiceEndpoints::kAnalytics) + "=" + service.url("");
    struct Case {
        const char* plan;
        std::size_t sessions;
    };
    for (const Case& c : {Case{"back", 1}, Case{"ended", 1}, Case{"back late", 2}}) {
        SCOPED_TRACE(c.plan);
        const std::size_t before = service.requests().size();
        const ChildEnd end = FreshProcess("TelemetryDeliveryRun.GoesToTheBackgroundOnTheWay",
                                          {endpoint, std::string(kBackgroundVariable) + "=" + c.plan})
                                 .wait();
        ASSERT_TRUE(end.exited && end.status == 0) << "status " << end.status;
        const std::map<std::int64_t, int> received = sessionsReceived(service, before);
        EXPECT_EQ(received.size(), c.sessions);
        for (const auto& [start, times] : received)
            EXPECT_EQ(times, 1) << "the session that started at " << start;
        expectNoBlockLeft();
    }
    std::filesystem::remove_all(TelemetryUtil::filePathDirectory());
}

// Two runs against a service that answers a run's start only once its end's upload has come: each run's
// session reaches it once, neither kept by the end that uploaded it nor cancelled after the service took it.
TEST(TelemetryDeliveryTest, ASlowServiceReceivesEachSessionOfTwoNormalRunsOnce) {
    std::filesystem::remove_all(TelemetryUtil::filePathDirectory());
    PairingService service;
    const LoopbackHttpServer& slow = service.server();
    const std::string endpoint =
        platform::ServiceEndpoints::variable(platform::ServiceEndpoints::kAnalytics) + "=" + slow.url("");
    for (int run = 0; run < 2; ++run) {
        const ChildEnd end = FreshProcess("TelemetryDeliveryRun.StartsAndEndsNormally", {endpoint}).wait();
        ASSERT_TRUE(end.exited && end.status == 0) << "run " << run << ": status " << end.status;
    }
    // What a third start would send: nothing of these runs is left.
    const std::map<std::int64_t, int> received = sessionsReceived(slow);
    ASSERT_EQ(received.size(), 2u);
    for (const auto& [start, times] : received)
        EXPECT_EQ(times, 1) << "the session that started at " << start;
    expectNoBlockLeft();
    std::filesystem::remove_all(TelemetryUtil::filePathDirectory());
}
