#include "betatest/BKNetworkManager.h"

#include "BetaServiceFixture.h"
#include "betatest/BKURLConnectionOperation.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using Server = platform::LoopbackHttpServer;

// The service: it answers each request by the status its body names, and one whose body is "slow" never, in
// the test's life. While it holds, it answers only as the test lets it go, a request at a time, and counts
// the requests it held at once.
class HoldingService {
public:
    Server::Reply answer(const Server::Request& request) {
        std::unique_lock lock(_mutex);
        _mostAtOnce = std::max(_mostAtOnce, ++_unanswered);
        _changed.wait(
            lock, [&] { return _ending || (request.body != "slow" && (!_holding || _answersLetGo > 0)); });
        if (_holding && _answersLetGo > 0)
            --_answersLetGo;
        --_unanswered;
        return {std::atoi(request.body.c_str())};
    }
    void hold() {
        std::lock_guard lock(_mutex);
        _holding = true;
    }
    void letOneGo() {
        {
            std::lock_guard lock(_mutex);
            ++_answersLetGo;
        }
        _changed.notify_all();
    }
    // Everything held goes, and from now on at once.
    void end() {
        {
            std::lock_guard lock(_mutex);
            _ending = true;
        }
        _changed.notify_all();
    }
    int mostAtOnce() const {
        std::lock_guard lock(_mutex);
        return _mostAtOnce;
    }

private:
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    bool _holding = false;
    bool _ending = false;
    int _answersLetGo = 0;
    int _unanswered = 0;
    int _mostAtOnce = 0;
};

struct NetworkFixture : BetaServiceFixture {
    NetworkFixture() : NetworkFixture(std::make_shared<HoldingService>()) {}
    // Before the server's end, which waits for the requests it is answering.
    ~NetworkFixture() override { service->end(); }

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
    // Polls until the service has seen `count` requests; the pause between looks leaves the core to the
    // threads it waits for.
    void waitForRequests(std::size_t count) const {
        while (server.requests().size() < count)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    const std::shared_ptr<HoldingService> service;

private:
    explicit NetworkFixture(std::shared_ptr<HoldingService> held)
        : BetaServiceFixture([held](const Server::Request& request) { return held->answer(request); }),
          service(std::move(held)) {}
};

} // namespace

TEST_F(NetworkFixture, OneRequestAtATimeAndSuccessRemovesTheFile) {
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i)
        paths.push_back(file("ok" + std::to_string(i), "200"));
    service->hold();
    bk_sync([&] {
        for (const std::string& path : paths)
            BKNetworkManager::sharedManager().sendFile(path, url());
    });
    // Each request unanswered until the next would have come beside it.
    for (std::size_t i = 1; i <= paths.size(); ++i) {
        waitForRequests(i);
        EXPECT_EQ(server.requests().size(), i);
        service->letOneGo();
    }
    settle();
    EXPECT_EQ(server.requests().size(), 4u);
    EXPECT_EQ(service->mostAtOnce(), 1) << "the server never saw two requests at once";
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
