/*
 * Exercises the upload transport against a real HTTP server on the loopback interface: sending a
 * request, building and splitting URLs, choosing the server address, and storing responses on
 * disk. A test scripts the server's replies first, then the fixture's exchange() starts a task and
 * blocks until the delegate has heard one outcome. That outcome crosses from the task's queue to
 * the test thread through a promise. The network settings are process-wide, so the fixture clears
 * them around each test; otherwise an address or error left by one test would show up in the next.
 */
#include "analytics/telemetry/TelemetryHTTPResponse.h"
#include "analytics/telemetry/TelemetryHttpAsyncTask.h"
#include "analytics/telemetry/TelemetryNetworkUtil.h"
#include "analytics/telemetry/TelemetryUtil.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ServiceEndpoints.h"
#include "platform/loopback/LoopbackHttpServer.h"

#include <future>
#include <gtest/gtest.h>

namespace {

using platform::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;

// Hears one outcome and hands it to the test.
class Outcome : public TelemetryHttpTaskDelegate {
public:
    enum Kind { Success, Failure, Cancel };
    struct Told {
        Kind kind;
        RefPtr<TelemetryHTTPResponse> response;
        // Taken inside the callback, because wait() returns on the test's own thread, where the
        // answer is lost.
        bool onQueue;
    };
    void requestSuccessful(const RefPtr<TelemetryHttpAsyncTask>&,
                           const RefPtr<TelemetryHTTPResponse>& r) override {
        tell(Success, r);
    }
    void requestDidFail(const RefPtr<TelemetryHttpAsyncTask>&,
                        const RefPtr<TelemetryHTTPResponse>& r) override {
        tell(Failure, r);
    }
    void requestDidCancel(const RefPtr<TelemetryHttpAsyncTask>&,
                          const RefPtr<TelemetryHTTPResponse>& r) override {
        tell(Cancel, r);
    }
    // Blocks with no limit of its own; the request's timeout is what ends it. Call it once per
    // object, since a promise gives out its future a single time.
    Told wait() { return _promise.get_future().get(); }
    std::shared_ptr<platform::DispatchQueue> queue =
        platform::DispatchQueue::serial("TelemetryTransportTest");

private:
    void tell(Kind kind, const RefPtr<TelemetryHTTPResponse>& response) {
        _promise.set_value({kind, response, platform::DispatchQueue::current() == queue.get()});
    }
    std::promise<Told> _promise;
};

class TelemetryTransportTest : public ::testing::Test {
protected:
    void SetUp() override { TelemetryNetworkUtil::cleanup(); }
    void TearDown() override {
        TelemetryNetworkUtil::cleanup();
        platform::ServiceEndpoints::set(platform::ServiceEndpoints::kAnalytics, std::nullopt);
    }

    // Makes a fresh delegate per call, since its promise serves one outcome; the local reference
    // holds the task until that outcome is in.
    Outcome::Told exchange(const std::string& url, double timeout = 10) {
        auto outcome = RefPtr<Outcome>::make();
        RefPtr<TelemetryHttpAsyncTask> task = TelemetryHttpAsyncTask::sendMethod(
            "POST", url, {1, 2, 3}, {{"content-type", "application/octet-stream"}}, outcome, false, timeout);
        task->startInRunLoop(outcome->queue);
        return outcome->wait();
    }

    LoopbackHttpServer server;
};

TEST_F(TelemetryTransportTest, OnlyAFinal2xxSucceedsAndTheOutcomeArrivesOnTheTasksQueue) {
    server.script(Reply::redirect(302, "/final"));
    // Replies are handed out in order: /start gets the 302, and the request that follows it to
    // /final gets the 200.
    server.script(Reply(200, "done", {{"X-Kind", "Upload"}}));
    Outcome::Told told = exchange(server.url("/start"));
    EXPECT_EQ(told.kind, Outcome::Success);
    EXPECT_TRUE(told.onQueue);
    EXPECT_EQ(told.response->statusCode(), 200);
    EXPECT_EQ(std::string(told.response->body().begin(), told.response->body().end()), "done");
    EXPECT_EQ(told.response->headers().at("x-kind"), "Upload");
    EXPECT_EQ(server.requests().back().path, "/final");
    EXPECT_FALSE(TelemetryNetworkUtil::lastNetworkOperationError());

    // A 304 reads as a success of the response, but the request failed.
    server.script(Reply(304));
    told = exchange(server.url("/again"));
    EXPECT_EQ(told.kind, Outcome::Failure);
    EXPECT_TRUE(told.response->isSuccess());
    const auto error = TelemetryNetworkUtil::lastNetworkOperationError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, "Failed to load url");
    EXPECT_EQ(error->code, 4);
}

TEST_F(TelemetryTransportTest, AConnectionThatFailsLeavesStatusZeroAndNoBody) {
    const struct {
        const char* what;
        Reply reply;
        double timeout;
    } cases[] = {
        {"hang-up", Reply::hangUp(), 10},
        {"never answers", Reply::delayed(30, "late"), 0.3},
    };
    for (const auto& c : cases) {
        // Scripted just before its own exchange, so each case meets its own reply; with 0.3
        // against a delay of 30, the timeout ends the second one.
        server.script(c.reply);
        const Outcome::Told told = exchange(server.url("/aas.do"), c.timeout);
        EXPECT_EQ(told.kind, Outcome::Failure) << c.what;
        EXPECT_EQ(told.response->statusCode(), 0) << c.what;
        EXPECT_TRUE(told.response->body().empty()) << c.what;
        ASSERT_TRUE(told.response->error()) << c.what;
        EXPECT_EQ(told.response->error()->domain, "kCFErrorDomainCFNetwork") << c.what;
    }
    // A connection refused outright: nothing listens on the port of a server that is gone.
    std::string url;
    {
        // The inner block destroys the server and frees its port; the URL outlives it.
        LoopbackHttpServer gone;
        url = gone.url("/aas.do");
    }
    const Outcome::Told told = exchange(url);
    EXPECT_EQ(told.kind, Outcome::Failure);
    EXPECT_EQ(told.response->statusCode(), 0);
}

TEST_F(TelemetryTransportTest, UrlsHideTheDefaultPortsAndQueriesSplitAtAmpersands) {
    // Port 80 and port 0 are both left out of the URL, 8080 is written, and a scheme of nullopt
    // comes out as http.
    const struct {
        int port;
        const char* url;
    } ports[] = {{80, "http://stats.example/aas.do?a=1"},
                 {0, "http://stats.example/aas.do?a=1"},
                 {8080, "http://stats.example:8080/aas.do?a=1"}};
    for (const auto& p : ports)
        EXPECT_EQ(TelemetryHttpAsyncTask::urlWithProtocol(std::nullopt, "stats.example", p.port, "aas.do",
                                                          std::string("a=1")),
                  p.url);
    // Port 443 is written out even under https, and without a path the query follows the port
    // directly, with no slash.
    EXPECT_EQ(
        TelemetryHttpAsyncTask::urlWithProtocol(
            "https", "h", 443, std::nullopt, TelemetryHttpAsyncTask::QueryDictionary{{"k", "v"}, {"x", "1"}}),
        "https://h:443?k=v&x=1");
    // Splitting at & gives "a=1", "b", "" and "c=3=4". A piece without = gets an empty value, the
    // empty piece an empty key, and what follows the second = is dropped.
    EXPECT_EQ(TelemetryHttpAsyncTask::stringToQueryDictionary("a=1&b&&c=3=4"),
              (TelemetryHttpAsyncTask::QueryDictionary{{"a", "1"}, {"b", ""}, {"", ""}, {"c", "3"}}));
}

TEST_F(TelemetryTransportTest, UploadsGoOverHttpsExceptToThisMachineAndNowhereWithoutAnEndpoint) {
    EXPECT_FALSE(TelemetryNetworkUtil::serverURL());
    EXPECT_TRUE(TelemetryNetworkUtil::isNetworkLikelyNotReachable());

    platform::ServiceEndpoints::set(platform::ServiceEndpoints::kAnalytics, server.url(""));
    // The endpoint is a base address to which /aas.do is added; it stays http under secure
    // transport because it points to this machine.
    EXPECT_EQ(TelemetryNetworkUtil::serverURL(), server.url("/aas.do"));
    EXPECT_FALSE(TelemetryNetworkUtil::isNetworkLikelyNotReachable());

    ASSERT_TRUE(TelemetryNetworkUtil::secureTransportEnabled());
    // The address set here wins over the endpoint. Its scheme is changed on reading, not on
    // storing: once the switch is off, the same address reads as http again.
    TelemetryNetworkUtil::setServerURL("http://stats.example.com/aas.do");
    EXPECT_EQ(TelemetryNetworkUtil::serverURL(), "https://stats.example.com/aas.do");
    TelemetryNetworkUtil::setSecureTransportEnabled(false);
    EXPECT_EQ(TelemetryNetworkUtil::serverURL(), "http://stats.example.com/aas.do");
    // ... which the transport refuses: nothing unencrypted leaves the machine.
    EXPECT_FALSE(platform::HttpClient::allowed(*TelemetryNetworkUtil::serverURL()));

    TelemetryNetworkUtil::setNetworkLikelyNotReachable();
    EXPECT_TRUE(TelemetryNetworkUtil::isNetworkLikelyNotReachable());
    EXPECT_EQ(TelemetryNetworkUtil::appCloudServerUrl(), TelemetryNetworkUtil::kAppCloudProductionUrl);
    TelemetryNetworkUtil::setAppCloudServerToStaging(true);
    EXPECT_EQ(TelemetryNetworkUtil::appCloudServerUrl(), TelemetryNetworkUtil::kAppCloudStagingUrl);
}

TEST_F(TelemetryTransportTest, ASavedResponseComesBackAndADamagedOneReadsAsNone) {
    const RefPtr<TelemetryHTTPResponse> response =
        TelemetryHTTPResponse::initWithBody({0x01, 0x1E}, 200, {{"Content-Type", "x"}}, std::nullopt);
    const std::optional<std::string> path = response->saveToDisk();
    ASSERT_TRUE(path);
    EXPECT_NE(path->find("/TelemetryFiles/telemetryResponse"), std::string::npos);
    const RefPtr<TelemetryHTTPResponse> read = TelemetryHTTPResponse::readFromURL(*path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->statusCode(), 200);
    EXPECT_EQ(read->body(), response->body());
    EXPECT_EQ(read->headers(), (TelemetryHTTPResponse::Headers{{"content-type", "x"}}));

    // The text starts like a binary property list but holds nothing readable, so the failure lies
    // in decoding and not in opening. It must give null, as the absent file below does.
    ASSERT_TRUE(platform::AtomicFile::write(*path, std::string("bplist00 damaged")));
    EXPECT_FALSE(TelemetryHTTPResponse::readFromURL(*path));
    EXPECT_FALSE(TelemetryHTTPResponse::readFromURL(*path + "-missing"));
}

} // namespace
