#include "analytics/telemetry/Telemetry.h"
#include "analytics/telemetry/TelemetryBodyReader.h"
#include "analytics/telemetry/TelemetryDataSenderBlockInfo.h"
#include "analytics/telemetry/TelemetryUtil.h"

#include "ForkedChild.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ServiceEndpoints.h"
#include "platform/loopback/LoopbackHttpServer.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <thread>

namespace {

using platform::LoopbackHttpServer;
using namespace std::chrono_literals;

constexpr const char* kDeliveryKey = "DELIVERYTESTKEY";

// The service's reply with no cookies: the chunk, its length, a word, the count and the closing word.
std::string emptyCookieReply() {
    return std::string{'\x01', '\x1E', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

} // namespace

// One run of the game's analytics that ends normally, as the game's quit does.
TEST(TelemetryDeliveryRun, StartsAndEndsNormally) {
    if (!inFreshProcess())
        GTEST_SKIP() << "a run of TelemetryDeliveryTest";
    Telemetry::startSession(kDeliveryKey);
    std::this_thread::sleep_for(100ms);
    platform::NotificationCenter::defaultCenter().post(platform::NotificationCenter::kWillTerminate);
}

// Two runs against a service that answers in half a second: each run's session reaches it once, neither
// kept by the end that uploaded it nor cancelled after the service took it.
TEST(TelemetryDeliveryTest, ASlowServiceReceivesEachSessionOfTwoNormalRunsOnce) {
    std::filesystem::remove_all(TelemetryUtil::filePathDirectory());
    LoopbackHttpServer slow([](const LoopbackHttpServer::Request&) {
        std::this_thread::sleep_for(500ms);
        return LoopbackHttpServer::Reply(200, emptyCookieReply());
    });
    const std::string endpoint =
        platform::ServiceEndpoints::variable(platform::ServiceEndpoints::kAnalytics) + "=" + slow.url("");
    for (int run = 0; run < 2; ++run) {
        const ChildEnd end = FreshProcess("TelemetryDeliveryRun.StartsAndEndsNormally", {endpoint}).wait();
        ASSERT_TRUE(end.exited && end.status == 0) << "run " << run << ": status " << end.status;
    }
    // What a third start would send: nothing of these runs is left.
    std::map<std::int64_t, int> received;
    for (const LoopbackHttpServer::Request& request : slow.requests()) {
        std::string why;
        const std::optional<TelemetryBodyReader::Body> body = TelemetryBodyReader::read(
            TelemetryBodyReader::Bytes(reinterpret_cast<const std::uint8_t*>(request.body.data()),
                                       request.body.size()),
            &why);
        ASSERT_TRUE(body) << why;
        for (const TelemetryBodyReader::Session& session : body->sessions)
            ++received[session.start];
    }
    ASSERT_EQ(received.size(), 2u);
    for (const auto& [start, times] : received)
        EXPECT_EQ(times, 1) << "the session that started at " << start;
    const std::filesystem::path folder = TelemetryUtil::filePathDirectory();
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_FALSE(TelemetryDataSenderBlockInfo::isBlockIdentifier(entry.path().filename().string()))
            << "a block left to send again: " << entry.path();
    std::filesystem::remove_all(folder);
}
