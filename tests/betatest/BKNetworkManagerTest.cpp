#include "betatest/BKNetworkManager.h"

#include "BetaServiceFixture.h"
#include "betatest/BKURLConnectionOperation.h"

#include <atomic>
#include <fstream>

namespace {

std::atomic<int> inFlight{0};
std::atomic<int> mostInFlight{0};

// Answers each request by the status its body names, slowly enough that overlapping requests would show.
platform::LoopbackHttpServer::Reply byBody(const platform::LoopbackHttpServer::Request& request) {
    const int now = ++inFlight;
    int seen = mostInFlight.load();
    while (now > seen && !mostInFlight.compare_exchange_weak(seen, now)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    --inFlight;
    if (request.body == "slow")
        return platform::LoopbackHttpServer::Reply::delayed(5, "late");
    return {std::atoi(request.body.c_str())};
}

struct NetworkFixture : BetaServiceFixture {
    NetworkFixture() : BetaServiceFixture(&byBody) {}
    std::string file(const std::string& name, const std::string& content) {
        const std::string path = bk_sdk_cache_folder() + "/" + name;
        std::ofstream(path) << content;
        return path;
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(server.port()) + "/sessions"; }
    std::size_t sent(const std::string& body) const {
        std::size_t count = 0;
        for (const auto& request : server.requests())
            count += request.body == body;
        return count;
    }
};

} // namespace

TEST_F(NetworkFixture, OneRequestAtATimeAndSuccessRemovesTheFile) {
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i)
        paths.push_back(file("ok" + std::to_string(i), "200"));
    bk_sync([&] {
        for (const std::string& path : paths)
            BKNetworkManager::sharedManager().sendFile(path, url());
    });
    settle();
    EXPECT_EQ(server.requests().size(), 4u);
    EXPECT_EQ(mostInFlight, 1) << "the server never saw two requests at once";
    for (const std::string& path : paths)
        EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(NetworkFixture, AServerErrorPausesThirtySecondsAndSendsTheFileAgainLow) {
    const std::string busy = file("busy", "503");
    const std::string normal = file("normal", "200");
    bk_sync([&] { BKNetworkManager::sharedManager().sendFile(busy, url()); });
    settle();
    EXPECT_EQ(sent("503"), 1u);
    EXPECT_TRUE(BKNetworkManager::sharedManager().isPaused());
    // While paused a normal file waits too; after 30 s it goes first, then the retried file at low priority.
    bk_sync([&] { BKNetworkManager::sharedManager().sendFile(normal, url()); });
    advance(29);
    EXPECT_EQ(server.requests().size(), 1u);
    std::ofstream(busy) << "200"; // the service is back
    advance(1);
    ASSERT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(server.requests()[1].body, "200");
    EXPECT_FALSE(std::filesystem::exists(busy));
    EXPECT_FALSE(BKNetworkManager::sharedManager().isPaused());
}

TEST_F(NetworkFixture, ANotFoundKeepsTheFileForTheNextStart) {
    const std::string missing = file("missing", "404");
    bk_sync([&] { BKNetworkManager::sharedManager().sendFile(missing, url()); });
    settle();
    advance(31);
    EXPECT_EQ(sent("404"), 1u) << "not sent again in this process";
    EXPECT_TRUE(std::filesystem::exists(missing));
}

TEST_F(NetworkFixture, AReplyPastTheTimeLimitIsATimeOutAndIsRetried) {
    BKNetworkManager::sharedManager().setTimeout(0.3);
    const std::string slow = file("slow", "slow");
    std::atomic<int> error{0};
    bk_sync([&] {
        platform::HttpClient::Request request;
        request.method = "POST";
        request.url = url();
        request.timeout = 0.3;
        BKNetworkManager::sharedManager().addNetworkOperation(
            BKURLConnectionOperation::initWithRequest(
                request, slow,
                [&](BKURLConnectionOperation*, const platform::HttpClient::Bytes&,
                    const platform::HttpClient::Response&, int code) { error = code; }),
            platform::OperationQueue::Normal);
        BKNetworkManager::sharedManager().sendFile(slow, url());
    });
    settle();
    EXPECT_EQ(error, BKURLConnectionOperation::TimedOut);
    std::ofstream(slow) << "200";
    advance(30);
    EXPECT_EQ(sent("200"), 1u) << "retried after the pause";
    EXPECT_FALSE(std::filesystem::exists(slow));
}
