/*
 * Runs signed OAuth fetches against an HTTP server on the loopback interface and checks which
 * call-back an ending reaches and what it carries. The fixture signs a request for a server path,
 * starts the asynchronous fetcher and drains the main queue until a call-back has filled an
 * Outcome. A reply is scripted on the server before the fetch that is to receive it. The cancel
 * test works the main queue by hand, and the last test runs the synchronous fetcher first on the
 * main thread, then on a worker.
 */
#include "sharing/oauth/OAAsynchronousDataFetcher.h"

#include "platform/core/AutoreleasePool.h"
#include "platform/core/DispatchQueue.h"
#include "platform/loopback/LoopbackHttpServer.h"
#include "sharing/core/MainQueueWait.h"
#include "sharing/oauth/OADataFetcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using platform::LoopbackHttpServer;

// Both flags stay false until a call-back runs. A finished fetch is not yet a successful one: a
// 404 sets finished too, and only ticket.didSucceed tells the two apart.
struct Outcome {
    bool finished = false;
    bool failed = false;
    OAServiceTicket ticket;
    std::string data;
    OAFetchError error;
};

class OAFetcherTest : public ::testing::Test {
protected:
    RefPtr<OAMutableURLRequest> request(std::string_view path) {
        return RefPtr<OAMutableURLRequest>::make(server.url(path), OAConsumer("ck", "cs"),
                                                 OAToken("tk", "ts"));
    }

    Outcome fetch(OAMutableURLRequest* signedRequest) {
        // The call-backs hold this local by reference, which is why the function waits for one of
        // them before it returns.
        Outcome outcome;
        OAAsynchronousDataFetcher::asynchronousFetcherWithRequest(
            signedRequest,
            [&](const OAServiceTicket& ticket, const OAAsynchronousDataFetcher::Bytes& data) {
                outcome.finished = true;
                outcome.ticket = ticket;
                outcome.data.assign(data.begin(), data.end());
            },
            [&](const OAServiceTicket& ticket, const OAFetchError& error) {
                outcome.failed = true;
                outcome.ticket = ticket;
                outcome.error = error;
            })
            ->start();
        drainMainQueueUntil([&] { return outcome.finished || outcome.failed; });
        return outcome;
    }

    // Declared before the server, so it is destroyed after it.
    AutoreleasePool pool;
    LoopbackHttpServer server;
};

TEST_F(OAFetcherTest, EveryReplyFinishesAndOnlyBelow400Succeeds) {
    server.script({200, "oauth_token=t"});
    auto ok = request("/ok");
    const Outcome done = fetch(ok.get());
    ASSERT_TRUE(done.finished);
    EXPECT_TRUE(done.ticket.didSucceed);
    EXPECT_EQ(done.data, "oauth_token=t");
    EXPECT_EQ(done.ticket.request, ok);
    ASSERT_EQ(server.requests().size(), 1u);
    // rfind with position 0 matches only at the start, so 0 means the header begins with this
    // text; a header that is absent becomes an empty string and fails the check.
    EXPECT_EQ(server.requests()[0].header("Authorization").value_or("").rfind("OAuth realm=\"\"", 0), 0u)
        << "signed as it starts";

    server.script({404, "{\"error\":\"gone\"}"});
    const Outcome missing = fetch(request("/missing").get());
    ASSERT_TRUE(missing.finished);
    EXPECT_FALSE(missing.ticket.didSucceed);
    EXPECT_EQ(missing.ticket.response->status, 404);
    EXPECT_EQ(missing.data, "{\"error\":\"gone\"}");

    // Port 1 on the loopback address is used as one where no server answers, so the fetch ends
    // without any HTTP reply and takes the failure call-back.
    auto nowhere = RefPtr<OAMutableURLRequest>::make("http://127.0.0.1:1/x", OAConsumer("ck", "cs"));
    const Outcome cut = fetch(nowhere.get());
    ASSERT_TRUE(cut.failed);
    EXPECT_FALSE(cut.ticket.didSucceed);
    EXPECT_FALSE(cut.error.description.empty());
}

// Cancelled with its reply already waiting on the main queue, the hardest moment: the queued call-back
// runs as the queue drains, and must reach nothing.
TEST_F(OAFetcherTest, ACancelledFetchCallsNothingBack) {
    server.script({200, "late"});
    bool called = false;
    RefPtr<OAAsynchronousDataFetcher> fetcher = OAAsynchronousDataFetcher::asynchronousFetcherWithRequest(
        request("/slow").get(), [&](const OAServiceTicket&, const auto&) { called = true; },
        [&](const OAServiceTicket&, const OAFetchError&) { called = true; });
    platform::DispatchQueue& main = platform::DispatchQueue::main();
    // Counted before the start, so that any growth afterwards can be put down to this fetch.
    const std::size_t queuedBefore = main.pendingCount();
    fetcher->start();
    // The reply is in once its call-back waits on the main queue, which nothing drains meanwhile.
    while (main.pendingCount() == queuedBefore)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    fetcher->cancel();
    main.drain();
    EXPECT_EQ(main.pendingCount(), queuedBefore) << "the reply's task has run";
    EXPECT_FALSE(called);

    // Cancelled, the fetcher holds itself no longer.
    const WeakRef<OAAsynchronousDataFetcher> gone(fetcher.get());
    fetcher = nullptr;
    pool.drain();
    EXPECT_FALSE(gone.get());
}

TEST_F(OAFetcherTest, TheSynchronousFetcherNeverWaitsOnTheMainThread) {
    auto fetcher = RefPtr<OADataFetcher>::make();
    bool failed = false;
    // On the main thread the call is refused with a Policy error, reported before it returns, and
    // no request reaches the server.
    fetcher->fetchDataWithRequest(request("/main").get(), nullptr,
                                  [&](const OAServiceTicket&, const OAFetchError& error) {
                                      failed = error.code == platform::HttpClient::Error::Policy;
                                  });
    EXPECT_TRUE(failed);
    EXPECT_TRUE(server.requests().empty());

    server.script({500, "oops"});
    int status = 0;
    std::string body;
    auto worker = request("/worker");
    // The join comes before status and body are read, so these plain variables need no lock.
    std::thread([&] {
        AutoreleasePool workerPool;
        fetcher->fetchDataWithRequest(
            worker.get(),
            [&](const OAServiceTicket& ticket, const OADataFetcher::Bytes& data) {
                // Success would be stored as 1, so the 500 expected below proves both that
                // didSucceed is false and that the response kept its status.
                status = ticket.didSucceed ? 1 : ticket.response->status;
                body.assign(data.begin(), data.end());
            },
            nullptr);
    }).join();
    EXPECT_EQ(status, 500);
    EXPECT_EQ(body, "oops");
    EXPECT_FALSE(fetcher->error());
}

} // namespace
