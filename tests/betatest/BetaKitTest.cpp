/*
 * Drives BetaKit's static functions against a loopback service and checks take-off, options,
 * sessions, the flush timer and stopping. The results are read from three sides: BetaKit's own
 * queries, the lines of the log, and the events unpacked from the requests the service received.
 * BetaServiceFixture provides the service, the log and the clock. Tests that count requests or log
 * lines first let the component's queued work finish with settle(), advance() or stop().
 */
#include "betatest/BetaKit.h"

#include "BetaServiceFixture.h"
#include "betatest/BKApplicationInformation.h"
#include "betatest/BKSessionManager.h"
#include "platform/core/ApplicationState.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Defaults.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ThreadHooks.h"

#include <algorithm>

using platform::NotificationCenter;
using platform::PropertyValue;

namespace {

// The handshake is answered with a dictionary that permits crashes and checkpoints and refuses
// logs; uploads to other paths just get a 200.
platform::LoopbackHttpServer::Reply service(const platform::LoopbackHttpServer::Request& request) {
    if (request.path == BKSessionManager::kTokensPath) {
        const auto reply = BKMessagePack::pack(PropertyValue::Dictionary{{"valid", true},
                                                                         {"send_logs", false},
                                                                         {"send_crashes", true},
                                                                         {"send_checkpoints", true},
                                                                         {"session_keep_alive_timeout", 30}});
        return {200, std::string(reply->bytes().begin(), reply->bytes().end())};
    }
    return {200};
}

struct FacadeFixture : BetaServiceFixture {
    FacadeFixture() : BetaServiceFixture(&service) {
        // The test process keeps its own crash handling.
        BetaKit::setOptions({{BKOption::kReportCrashes, false}});
    }
    ~FacadeFixture() override {
        // The application in front again, as the next test's take-off expects it (a session this starts
        // ends with the component's reset after the test).
        if (platform::ApplicationState::shared().state() != platform::ApplicationState::State::Active)
            NotificationCenter::defaultCenter().post(NotificationCenter::kDidBecomeActive);
    }

    // Compares beginnings, so a test need not fix the full wording of a message, and returns a
    // count, so that a repeated warning shows.
    std::size_t linesStarting(const std::string& start) {
        const auto lines = logLines();
        return static_cast<std::size_t>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(start); }));
    }
    // The types of every event the service was sent, in order.
    std::vector<std::string> postedEvents() {
        std::vector<std::string> types;
        for (const auto& request : server.requests()) {
            if (request.path != BKSessionManager::kSessionsPath)
                continue;
            // A body that does not unpack, or that has no array of events, adds nothing to the
            // list.
            const auto body = unpackBody(request.body);
            if (body && body->dictionary() && (*body)["events"].array())
                for (const PropertyValue& event : *(*body)["events"].array())
                    types.push_back(event["type"].toString());
        }
        return types;
    }
};

} // namespace

// Refused tokens must leave the component as if takeOff had not been called, otherwise the valid
// token that follows would be turned away as a second call.
TEST_F(FacadeFixture, ATeamTokenIsRefusedAndALaterApplicationTokenTakesOffOnce) {
    captureLog();
    BetaKit::takeOff(std::string("team_1234"));
    BetaKit::takeOff(std::nullopt);
    EXPECT_FALSE(BetaKit::tookOff());
    BetaKit::takeOff(std::string("a1b2c3"));
    EXPECT_TRUE(BetaKit::tookOff());
    BetaKit::takeOff(std::string("d4e5f6"));
    settle();
    // Two lines, one for the team token and one for the missing token, which gets the same
    // message.
    EXPECT_EQ(
        linesStarting("**BETAKIT WARNING**:\nIt looks like you have used a Team Token. BetaKit SDK 1.2 and "
                      "higher require an Application Token."),
        2u);
    EXPECT_EQ(linesStarting("**BETAKIT WARNING**: You may not call takeOff: more than once"), 1u);
    const auto requests = server.requests();
    // Handshakes are picked by the token they carry, so this counts those of the take-off that was
    // accepted.
    const auto handshakes = std::count_if(requests.begin(), requests.end(), [](const auto& request) {
        return request.path == BKSessionManager::kTokensPath &&
               unpackBody(request.body).value_or(PropertyValue())["application_token"] ==
                   PropertyValue("a1b2c3");
    });
    EXPECT_EQ(handshakes, 1) << "the application started its session at take-off";
}

TEST_F(FacadeFixture, TheFlushIntervalIsAtLeastThirtySecondsAndZeroStopsTheTimer) {
    // Not a first session, whose start would go out at once: it waits in the queue for the flush.
    platform::Defaults::standard().set(BKSessionManager::kFirstSessionKey, true);
    BetaKit::takeOff(std::string("a1b2c3"));
    settle();
    ASSERT_TRUE(BetaKit::inSession());
    // The interval in force before an option has set one.
    EXPECT_EQ(BetaKit::flushTimerInterval(), 60.0);
    struct Case {
        PropertyValue value;
        std::uint64_t interval;
    };
    // 10 is raised to the least value of 30, 30.7 loses its fraction, and a string or a negative
    // number counts as 0, which leaves no timer. 45 has to stay last, because the steps of the
    // clock below are measured against the timer it starts.
    for (const Case& c :
         {Case{10, 30}, Case{0, 0}, Case{"45", 0}, Case{-5, 0}, Case{30.7, 30}, Case{45, 45}}) {
        SCOPED_TRACE(c.value.toString());
        BetaKit::setOptions({{BKOption::kFlushSecondsInterval, c.value}});
        EXPECT_EQ(BetaKit::flushInterval(), c.interval);
        EXPECT_EQ(BetaKit::flushTimerInterval(),
                  c.interval ? std::optional<double>(static_cast<double>(c.interval)) : std::nullopt);
    }
    // Changing the interval six times must not itself send what is waiting in the queue.
    EXPECT_TRUE(postedEvents().empty());
    // 44 seconds stop just short of the interval and one more makes 45, so the two checks pin the
    // flush to its exact second.
    advance(44);
    EXPECT_TRUE(postedEvents().empty());
    advance(1);
    EXPECT_EQ(postedEvents(), std::vector<std::string>{"session_start"});
}

TEST_F(FacadeFixture, TheLifecycleStartsAndEndsSessionsWhileManualCallsOnlyWarn) {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Puts the application in the background before take-off, which would otherwise start a
    // session at once.
    center.post(NotificationCenter::kWillResignActive);
    captureLog();
    BetaKit::takeOff(std::string("a1b2c3"));
    settle();
    EXPECT_FALSE(BetaKit::inSession()) << "an application in the background starts no session";
    BetaKit::manuallyStartSession();
    BetaKit::manuallyEndSession();
    EXPECT_FALSE(BetaKit::inSession());
    EXPECT_EQ(linesStarting("**BETAKIT WARNING**: You cannot manually start a session without turning on "
                            "manual sessions."),
              1u);
    EXPECT_EQ(linesStarting("**BETAKIT WARNING**: You cannot manually end a session"), 1u);

    // The earlier take-off still counts: coming to the front is enough to start the session,
    // without another call.
    center.post(NotificationCenter::kDidBecomeActive);
    EXPECT_TRUE(BetaKit::inSession());
    EXPECT_EQ(BetaKit::flushTimerInterval(), 60.0);
    center.post(NotificationCenter::kWillResignActive);
    EXPECT_FALSE(BetaKit::inSession());
    EXPECT_EQ(BetaKit::flushTimerInterval(), std::nullopt) << "no flush timer outside a session";
    settle();
    const auto events = postedEvents();
    // The test does not move the clock, so no flush timer can have sent this event; it went out
    // with the session's end.
    EXPECT_EQ(std::count(events.begin(), events.end(), "session_end"), 1) << "the end flushes the queue";
}

TEST_F(FacadeFixture, ManualSessionsStartOnceAndCarryCheckpointsAndFeedback) {
    // A beta build: a production build sends neither checkpoints nor feedback.
    BKApplicationInformation::_testSetDistributionMethod(std::string("ad_hoc"));
    // Has to come before takeOff, after which this option is refused.
    BetaKit::setOptions({{BKOption::kManualSessions, true}});
    BetaKit::takeOff(std::string("a1b2c3"));
    settle();
    EXPECT_FALSE(BetaKit::inSession());
    BetaKit::manuallyStartSession();
    // The second call must not open another session; a further "session_start" in the list below
    // would show it.
    BetaKit::manuallyStartSession();
    BetaKit::passCheckpoint("lap 1");
    BetaKit::submitFeedback(std::string("fun"));
    BetaKit::manuallyEndSession();
    settle();
    auto events = postedEvents();
    // Sorted because the test is about which events arrive and how often, not about their order.
    // Duplicates survive the sort and would break the comparison.
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events,
              (std::vector<std::string>{"checkpoint", "feedback_custom", "session_end", "session_start"}));
    // The override belongs to the whole process and would carry over into later tests.
    BKApplicationInformation::_testSetDistributionMethod(std::nullopt);
}

TEST_F(FacadeFixture, UnknownOptionsAreNamedAndTakeOffOptionsAreRefusedAfterIt) {
    captureLog();
    // The unknown key comes with a valid one to show that it does not spoil the rest: the later
    // check for no "Checkpoint Passed" line holds because kLogOnCheckpoint took effect.
    BetaKit::setOptions({{"colour", 1}, {BKOption::kLogOnCheckpoint, false}});
    BetaKit::takeOff(std::string("a1b2c3"));
    BetaKit::setOptions({{BKOption::kReportCrashes, true}, {BKOption::kManualSessions, true}});
    BetaKit::passCheckpoint("unlogged");
    // Tells whether the refused option was merely warned about or truly left unset: with manual
    // sessions on, this call would start a session instead of giving a warning.
    BetaKit::manuallyStartSession();
    settle();
    EXPECT_EQ(linesStarting("BetaKit: The key colour is not a valid option"), 1u);
    EXPECT_EQ(linesStarting("**BETAKIT WARNING**: You must set the `BKOptionReportCrashes` option before"),
              1u);
    EXPECT_EQ(linesStarting("**BETAKIT WARNING**: You must set the `BKOptionManualSessions` option before"),
              1u);
    EXPECT_EQ(linesStarting("BetaKit: Checkpoint Passed"), 0u);
    EXPECT_EQ(linesStarting("**BETAKIT WARNING**: You cannot manually start a session"), 1u)
        << "manual sessions stayed off";
    EXPECT_EQ(linesStarting("BetaKit: Crash Handlers are installed"), 0u);
}

// The host's end stops the component's threads once its work is done: the take-off's handshake has gone out,
// and none of its queues (the SDK's, the log's, the network's) runs on into the host's static destruction.
// The next operation starts them again.
TEST_F(FacadeFixture, AStopEndsTheComponentsThreadsOnceItsWorkIsDone) {
    BetaKit::takeOff(std::string("a1b2c3"));
    BetaKit::passCheckpoint("before the end");
    // Called without settle() before it, so stop() itself has to see the handshake through.
    BetaKit::stop();
    const auto requests = server.requests();
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const auto& request) {
        return request.path == BKSessionManager::kTokensPath;
    }));
    // Taken before tookOff() is called, since that query starts the SDK's queue again.
    const std::vector<std::string> running = platform::ThreadHooks::running();
    for (const std::string& role :
         {std::string("net.wakeloop.betakit"), std::string("net.wakeloop.betakit.log"),
          std::string(BKNetworkManager::kQueueName)})
        EXPECT_EQ(std::count(running.begin(), running.end(), role), 0) << role;
    EXPECT_TRUE(BetaKit::tookOff()) << "the component's state is kept, and its queue started again";
}
