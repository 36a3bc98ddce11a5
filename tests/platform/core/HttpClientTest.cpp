/*
 * Drives the HTTP client against a real server on the loopback address. A test scripts the replies
 * in order, sends requests, and compares both what the client reports and what the server
 * received. Completions go to the main queue unless a request names another, so the test thread
 * has to drain that queue while it waits. The tests cover bodies, redirects, failures, cancelling,
 * queues and cookies, and end with the rule for which addresses may be used at all.
 */
#include "platform/core/HttpClient.h"

#include "platform/core/DispatchQueue.h"
#include "platform/loopback/LoopbackHttpServer.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <optional>
#include <random>
#include <thread>

namespace {

using platform::HttpClient;
using platform::LoopbackHttpServer;
using Error = HttpClient::Error;
using Reply = LoopbackHttpServer::Reply;
using namespace std::chrono_literals;

HttpClient::Bytes bytesOf(std::string_view text) {
    return HttpClient::Bytes(text.begin(), text.end());
}

class HttpClientTest : public ::testing::Test {
protected:
    // Sets only the address and leaves the rest at its defaults. Tests that post start from it as
    // well and change the method.
    HttpClient::Request get(const std::string& path) {
        HttpClient::Request request;
        request.url = server.url(path);
        return request;
    }

    // Sends with the completion on the main queue, which the test drains as the frame loop would.
    std::optional<HttpClient::Response> exchange(HttpClient::Request request) {
        // The completion writes to a local by reference, so this may not return before it has run.
        std::optional<HttpClient::Response> reply;
        client.send(std::move(request), [&](const HttpClient::Response& response) { reply = response; });
        drainUntil([&] { return reply.has_value(); });
        return reply;
    }

    template <class Done>
    static void drainUntil(Done done) {
        // Has no time limit: a completion that never comes hangs the test, where a limit could
        // fail it on a slow machine.
        while (!done()) {
            platform::DispatchQueue::main().drain();
            std::this_thread::sleep_for(1ms);
        }
    }

    // Waits until the server has had `count` requests.
    void awaitRequests(std::size_t count) const {
        while (!server.waitForRequests(count, 1s)) {
        }
    }

    // Waits until the main queue holds more than the `queued` tasks it held before: a completion is posted,
    // and waits there for a drain.
    static void awaitPostedBeyond(std::size_t queued) {
        // The caller must take `queued` before sending. Taken afterwards, it could already include
        // the completion, and this would wait for one more that never comes.
        while (platform::DispatchQueue::main().pendingCount() <= queued)
            std::this_thread::sleep_for(1ms);
    }

    // Declared before the client and so destroyed after it: the client shuts down while its server
    // still exists.
    LoopbackHttpServer server;
    HttpClient client;
};

TEST_F(HttpClientTest, GetAndPostCarryTheirHeadersAndBodies) {
    ASSERT_TRUE(server.listening());
    server.script({200, "hello", {{"X-Reply", "first"}}});
    server.script({201, "made"});

    auto request = get("/items?id=4&kind=boat");
    request.headers = {{"X-Api-Key", "k123"}};
    const auto got = exchange(request);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->error, Error::None) << got->message;
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->text(), "hello");
    // Asked for in lower case though sent as X-Reply, since header names do not depend on case.
    EXPECT_EQ(got->header("x-reply"), "first");
    EXPECT_EQ(got->url, server.url("/items?id=4&kind=boat"));

    auto post = get("/aas.do");
    post.method = "POST";
    post.headers = {{"Content-Type", "application/octet-stream"}};
    // The zero byte and 0xff show that the body is carried as bytes and not as text.
    post.body = {0, 1, 2, 0xff, 'z'};
    const auto made = exchange(post);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->status, 201);
    EXPECT_EQ(made->text(), "made");

    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].path, "/items");
    EXPECT_EQ(seen[0].query, "id=4&kind=boat");
    EXPECT_EQ(seen[0].header("x-api-key"), "k123");
    EXPECT_EQ(seen[0].header("Cookie"), std::nullopt);
    EXPECT_EQ(seen[1].method, "POST");
    EXPECT_EQ(seen[1].header("Content-Type"), "application/octet-stream");
    // The length is given because the string would otherwise end at its leading zero byte.
    EXPECT_EQ(seen[1].body, std::string("\0\1\2\xff"
                                        "z",
                                        5));
    EXPECT_EQ(server.connectionCount(), 1u) << "the second request reuses the first one's connection";
}

TEST_F(HttpClientTest, AFileBodyArrivesByteForByteWithItsLength) {
    TempDir dir;
    const std::string path = dir.path("queue.msgpack");
    // 307207 bytes, an odd size that is no multiple of a usual buffer. The fixed seed below gives
    // the same content on each run.
    std::string content(300 * 1024 + 7, '\0');
    std::mt19937 random(7);
    for (char& c : content)
        c = static_cast<char>(random());
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the client reads it.
    std::ofstream(path, std::ios::binary) << content;

    auto request = get("/flightdeck/1.0/sessions.mpack");
    request.method = "POST";
    request.bodyFile = path;
    const auto got = exchange(request);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->error, Error::None) << got->message;
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].header("Content-Length"), std::to_string(content.size()));
    // Compared inside the macro as a plain bool, so a failure does not print both bodies.
    EXPECT_TRUE(seen[0].body == content) << "the body differs";

    request.bodyFile = dir.path("gone.msgpack");
    const auto missing = exchange(request);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->error, Error::File);
    EXPECT_EQ(server.requests().size(), 1u) << "nothing is sent without its body";
}

TEST_F(HttpClientTest, RedirectsAreFollowedAsBrowsersDo) {
    // A 302 then a 200; a POST answered with 303 goes on as a GET without its body. The credentials stay,
    // since the host does not change.
    server.script(Reply::redirect(302, "/final"));
    server.script({200, "there"});
    const auto got = exchange(get("/start"));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->error, Error::None) << got->message;
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->text(), "there");
    EXPECT_EQ(got->url, server.url("/final"));

    // The first redirect named only a path and this one names a full address; both forms must be
    // followed.
    server.script(Reply::redirect(303, server.url("/result")));
    server.script(Reply());
    auto post = get("/form");
    post.method = "POST";
    post.headers = {{"Content-Type", "text/plain"}, {"Authorization", "OAuth x"}};
    post.body = bytesOf("status=hi");
    ASSERT_TRUE(exchange(post));
    const auto seen = server.requests();
    // In order: /start, /final, /form and /result. Index 3 is therefore the request that followed
    // the redirected POST.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].path, "/final");
    EXPECT_EQ(seen[3].method, "GET");
    EXPECT_EQ(seen[3].path, "/result");
    EXPECT_EQ(seen[3].body, "");
    // The type described the dropped body and goes with it, while the credentials stay.
    EXPECT_EQ(seen[3].header("Content-Type"), std::nullopt);
    EXPECT_EQ(seen[3].header("Authorization"), "OAuth x");
}

TEST_F(HttpClientTest, RedirectsThatLeaveTheRulesOrLoopFail) {
    struct Case {
        const char* name;
        std::vector<Reply> replies;
        Error expected;
        std::size_t requests;
    };
    // The client follows ten redirects and gives up on the eleventh, which makes 11 requests: the
    // first and ten hops. Twelve replies keep the server from running out before that.
    const std::vector<Reply> loop(12, Reply::redirect(302, "/again"));
    const Case cases[] = {
        // Plain http to another machine is refused before any connection.
        {"to another machine", {Reply::redirect(302, "http://example.com/")}, Error::Policy, 1},
        {"to another scheme", {Reply::redirect(301, "ftp://127.0.0.1/x")}, Error::Policy, 1},
        {"eleven hops", loop, Error::TooManyRedirects, 11},
    };
    for (const Case& c : cases) {
        // A server for each case keeps the request counts apart, and a reply left unused, such as
        // the twelfth of the loop, cannot answer the next case.
        LoopbackHttpServer own;
        for (const auto& reply : c.replies)
            own.script(reply);
        HttpClient::Request request;
        request.url = own.url("/start");
        const auto got = exchange(request);
        ASSERT_TRUE(got) << c.name;
        EXPECT_EQ(got->error, c.expected) << c.name << ": " << got->message;
        EXPECT_EQ(own.requests().size(), c.requests) << c.name;
    }
}

TEST_F(HttpClientTest, BrokenRepliesGiveTheirErrors) {
    // The port of a server that has just been stopped, so a connection to it should find nobody
    // listening.
    std::uint16_t closedPort;
    {
        LoopbackHttpServer gone;
        closedPort = gone.port();
    }
    // One byte over the cap, the smallest body that must be refused.
    const std::string huge(HttpClient::kMaxBodyBytes + 1, 'x');
    struct Case {
        const char* name;
        Reply reply;
        double timeout;
        Error expected;
    };
    // The request that times out comes last: the client gives up on it before the server may have read it,
    // and on a busy machine the next request could reach the server first and take its scripted reply. Its
    // reply would come after an hour, when the server has long been stopped: only the timeout can end it.
    constexpr double kAnHour = 3600;
    // The short body announces 100 bytes and delivers 10. The oversized one comes twice: once with
    // its length announced, so it can be refused from the header, and once without, so the client
    // has to count what arrives.
    const Case cases[] = {
        {"closed without an answer", Reply::hangUp(), kAnHour, Error::ConnectionLost},
        {"closed mid-body", {200, "only ten b", {{"Content-Length", "100"}}}, kAnHour, Error::ConnectionLost},
        {"garbage", Reply::rawBytes("SMTP ready\r\n\r\n"), kAnHour, Error::ConnectionLost},
        {"announced over the cap",
         {200, huge, {{"Content-Length", std::to_string(huge.size())}}},
         kAnHour,
         Error::TooLarge},
        {"streamed over the cap", Reply::rawBytes("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + huge),
         kAnHour, Error::TooLarge},
        {"delayed past the timeout", Reply::delayed(kAnHour, "late"), 0.3, Error::Timeout},
    };
    for (const Case& c : cases) {
        server.script(c.reply);
        auto request = get("/");
        request.timeout = c.timeout;
        const auto got = exchange(request);
        ASSERT_TRUE(got) << c.name;
        EXPECT_EQ(got->error, c.expected) << c.name << ": " << got->message;
        // Holds for failed requests too: an oversized reply must not leave more than the cap in
        // memory for the caller.
        EXPECT_LE(got->body.size(), HttpClient::kMaxBodyBytes) << c.name;
    }
    HttpClient::Request refused;
    refused.url = "http://127.0.0.1:" + std::to_string(closedPort) + "/";
    const auto got = exchange(refused);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->error, Error::Connect) << got->message;
    // No reply was received, so there is no status to report.
    EXPECT_EQ(got->status, 0);
}

TEST_F(HttpClientTest, ACancelledRequestNeverCompletes) {
    // Cancelled while the server still thinks, and cancelled after the reply came but before its completion
    // ran on the main queue. A client that is stopped completes what it still has under way: once it is gone
    // and the main queue drained, no completion can come any more.
    int completions = 0;
    {
        HttpClient own;
        server.script(Reply::delayed(3600, "slow"));
        server.script({200, "fast"});
        const auto slow = own.send(get("/slow"), [&](const auto&) { ++completions; });
        // Without this wait the cancel could come before the request ever reached the server,
        // which is a different case.
        awaitRequests(1);
        EXPECT_TRUE(own.cancel(slow));

        // Taken before the send, so that the wait below recognises the new completion.
        const std::size_t queued = platform::DispatchQueue::main().pendingCount();
        const auto fast = own.send(get("/fast"), [&](const auto&) { ++completions; });
        awaitPostedBeyond(queued);
        // The completion is already posted but has not been drained. Cancelling still succeeds and
        // must keep it from being called.
        EXPECT_TRUE(own.cancel(fast));
    }
    // Runs anything the destroyed client may have left on the queue, so a late completion would be
    // counted before the check.
    platform::DispatchQueue::main().drain();
    EXPECT_EQ(completions, 0);

    // Once a completion ran, there is nothing left to cancel.
    server.script({200, "done"});
    HttpClient::RequestId id = 0;
    bool ran = false;
    id = client.send(get("/done"), [&](const auto&) { ran = true; });
    drainUntil([&] { return ran; });
    // Cancelling reports whether it stopped something; after the completion ran, the same id gives
    // false.
    EXPECT_FALSE(client.cancel(id));
    EXPECT_FALSE(client.cancel(987654));
}

TEST_F(HttpClientTest, CompletionsRunOnTheQueueTheRequestNames) {
    server.script({200, "a"});
    server.script({200, "b"});
    auto queue = platform::DispatchQueue::serial("UploadQueue");
    std::promise<bool> onQueue;
    auto request = get("/a");
    request.queue = queue;
    client.send(request,
                [&](const auto&) { onQueue.set_value(platform::DispatchQueue::current() == queue.get()); });
    // Blocks the main thread without draining its queue, so this would hang if the completion were
    // sent there instead of to the named queue.
    EXPECT_TRUE(onQueue.get_future().get());

    // The main queue's completion waits for the drain.
    bool ran = false, onMain = false;
    const std::size_t queued = platform::DispatchQueue::main().pendingCount();
    client.send(get("/b"), [&](const auto&) {
        ran = true;
        onMain = platform::DispatchQueue::isMainThread();
    });
    awaitPostedBeyond(queued);
    // The completion is known to be waiting by now, so this shows that it does not run on a thread
    // of the client.
    EXPECT_FALSE(ran);
    drainUntil([&] { return ran; });
    EXPECT_TRUE(onMain);
}

TEST_F(HttpClientTest, ACookieSetByARedirectGoesToTheNextHop) {
    // A login page sets its session on the redirect itself, as the browser's authorisation does.
    Reply hop = Reply::redirect(302, "/landing");
    hop.headers.emplace_back("Set-Cookie", "session=abc; Path=/");
    server.script(hop);
    server.script({200, "in"});
    auto request = get("/authorize");
    // The default mode neither sends nor stores cookies, so the hop would arrive without one.
    request.cookies = HttpClient::Cookies::Shared;
    const auto got = exchange(request);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->text(), "in");
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].header("Cookie"), "session=abc");
}

TEST_F(HttpClientTest, TheSharedJarSendsCookiesBackUntilTheyAreDeleted) {
    server.script({200, "", {{"Set-Cookie", "session=abc; Path=/"}}});
    auto shared = get("/login");
    shared.cookies = HttpClient::Cookies::Shared;
    ASSERT_TRUE(exchange(shared));

    auto again = get("/feed");
    again.cookies = HttpClient::Cookies::Shared;
    ASSERT_TRUE(exchange(again));
    ASSERT_TRUE(exchange(get("/plain"))); // cookie mode none
    server.script({200, "", {{"Set-Cookie", "other=1; Path=/"}}});
    ASSERT_TRUE(exchange(get("/plain-set"))); // none stores nothing either
    ASSERT_TRUE(exchange(again));

    client.deleteCookiesForUrl(server.url("/"));
    ASSERT_TRUE(exchange(again));

    const auto seen = server.requests();
    // In order: /login, /feed, /plain, /plain-set, then /feed twice, the second time after the
    // deletion.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[1].header("Cookie"), "session=abc");
    EXPECT_EQ(seen[2].header("Cookie"), std::nullopt);
    // The exact match also shows that other=1, set on a request without cookies, was not stored.
    EXPECT_EQ(seen[4].header("Cookie"), "session=abc");
    EXPECT_EQ(seen[5].header("Cookie"), std::nullopt);
}

TEST_F(HttpClientTest, DeletingCookiesOfOneSiteKeepsTheOthers) {
    // 127.0.0.1 and localhost are two sites to the jar, though one server answers both.
    server.script({200, "", {{"Set-Cookie", "a=1; Path=/"}}});
    server.script({200, "", {{"Set-Cookie", "b=2; Path=/"}}});
    auto numeric = get("/");
    numeric.cookies = HttpClient::Cookies::Shared;
    auto named = numeric;
    // `named` copied the cookie mode along with the rest; only the host differs, and the port is
    // the same.
    named.url = "http://localhost:" + std::to_string(server.port()) + "/";
    ASSERT_TRUE(exchange(numeric));
    ASSERT_TRUE(exchange(named));
    client.deleteCookiesForUrl(numeric.url);
    ASSERT_TRUE(exchange(numeric));
    ASSERT_TRUE(exchange(named));
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 4u);
    // The deletion took a=1 from the numeric address and left b=2 with the named one.
    EXPECT_EQ(seen[2].header("Cookie"), std::nullopt);
    EXPECT_EQ(seen[3].header("Cookie"), "b=2");
}

TEST_F(HttpClientTest, SendSyncWaitsOnWorkersAndIsRefusedOnTheMainThread) {
    server.script({200, "sync"});
    // Called on the main thread, this returns an error without sending anything, so the scripted
    // reply is still there for the worker.
    const auto refused = client.sendSync(get("/main"));
    EXPECT_EQ(refused.error, Error::Policy);

    HttpClient::Response fromWorker;
    std::thread worker([&] { fromWorker = client.sendSync(get("/worker")); });
    // The main thread waits here without draining, so the synchronous call has to finish without
    // help from the main queue.
    worker.join();
    EXPECT_EQ(fromWorker.error, Error::None) << fromWorker.message;
    EXPECT_EQ(fromWorker.text(), "sync");
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/worker");
}

TEST_F(HttpClientTest, RefusedRequestsFailWithoutConnecting) {
    struct Case {
        const char* name;
        HttpClient::Request request;
    };
    auto injected = get("/");
    // Sent as it stands, the line break would end this header and begin a second Host line.
    injected.headers = {{"X-Note", "a\r\nHost: elsewhere"}};
    auto badMethod = get("/");
    // The method opens the request line, so spaces and a line break in it would replace the path
    // that was asked for.
    badMethod.method = "GET /other HTTP/1.1\r\n";
    HttpClient::Request elsewhere;
    elsewhere.url = "http://example.com/aas.do";
    const Case cases[] = {
        {"plain http elsewhere", elsewhere}, {"header injection", injected}, {"bad method", badMethod}};
    for (const Case& c : cases) {
        const auto got = exchange(c.request);
        ASSERT_TRUE(got) << c.name;
        EXPECT_EQ(got->error, Error::Policy) << c.name;
    }
    // The two malformed requests were addressed to this server, so none arriving shows they were
    // stopped before sending.
    EXPECT_EQ(server.requests().size(), 0u);
}

TEST(HttpTransportRule, HttpsAnywherePlainHttpOnlyHere) {
    // Scheme and host are compared without regard to case, and the host must match as a whole. In
    // 127.0.0.1.example.com the loopback address is only the start of a longer name, before an @
    // it is a user name, and after a ? it is part of the query; in all three the host is another
    // machine. An https address without a host is refused as well.
    const std::pair<const char*, bool> urls[] = {
        {"https://example.com/aas.do", true},
        {"https://api.twitter.com:8443/1/statuses/update.xml?x=1", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"http://127.0.0.1:8080/aas.do", true},
        {"http://[::1]:9/", true},
        {"http://localhost/", true},
        {"http://LocalHost:1/path", true},
        {"http://example.com/", false},
        {"http://10.0.0.1/", false},
        {"http://[::2]/", false},
        {"http://127.0.0.1.example.com/", false},
        {"http://localhost.example.com/", false},
        {"http://127.0.0.1@example.com/", false},
        {"http://example.com/?next=http://127.0.0.1/", false},
        {"ftp://127.0.0.1/", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"", false},
        {"not a url", false},
        {"//example.com/", false},
    };
    for (const auto& [url, allowed] : urls)
        EXPECT_EQ(HttpClient::allowed(url), allowed) << url;
}

} // namespace
