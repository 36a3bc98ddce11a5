#include "sharing/screens/SHROAuthView.h"

#include "engine/core/TextureTestSupport.h"
#include "platform/core/HttpClient.h"
#include "platform/core/ManualClock.h"
#include "platform/core/OpenURL.h"
#include "sharing/core/MainQueueWait.h"
#include "sharing/core/SHR.h"
#include "sharing/screens/SHROAuthCallbackListener.h"

namespace {

TEST(SHROAuthViewURLTest, OnlyTheCallbackItselfIsTheCallback) {
    const std::string callback = "http://127.0.0.1:4711/twitter-callback";
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1:4711/twitter-callback?oauth_token=t&oauth_verifier=v", true},
        {"HTTP://127.0.0.1:4711/twitter-callback", true},
        {"http://127.0.0.1:4711/twitter-callback/more?x=1", true},
        {"http://evil.example/page?next=http://127.0.0.1:4711/twitter-callback", false},
        {"http://evil.example/http://127.0.0.1:4711/twitter-callback", false},
        {"http://127.0.0.1:4711@evil.example/twitter-callback", false},
        {"http://127.0.0.1:4712/twitter-callback", false},
        {"https://127.0.0.1:4711/twitter-callback", false},
        {"http://127.0.0.1:4711/twitter-callbackx", false},
        {"http://127.0.0.1:4711/other?cb=/twitter-callback", false},
        {"not a url", false},
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(SHROAuthView::isCallbackURL(url, callback), expected) << url;
    EXPECT_TRUE(SHROAuthView::isCallbackURL("https://h.example/cb", "https://H.example:443/cb"));
}

TEST(SHROAuthViewURLTest, TheQueryGivesItsTwoPiecePairs) {
    EXPECT_FALSE(SHROAuthView::callbackQueryParams("http://h/cb"));
    EXPECT_FALSE(SHROAuthView::callbackQueryParams("http://h/cb?"));
    const auto params =
        SHROAuthView::callbackQueryParams("http://h/cb?oauth_token=a%2Fb&v=1=2&flag&&x=&oauth_"
                                          "verifier=v9#frag");
    ASSERT_TRUE(params);
    EXPECT_EQ(*params,
              (SHROAuthView::QueryParams{{"oauth_token", "a/b"}, {"x", ""}, {"oauth_verifier", "v9"}}));
}

class FakeAuthorizer : public Ref, public SHROAuthViewDelegate {
public:
    std::string authorizeCallbackURL() const override { return callback; }
    void tokenAuthorizeView(SHROAuthView*, bool success, const QueryParams& queryParams,
                            const std::optional<SHRError>& error) override {
        ++reports;
        this->success = success;
        params = queryParams;
        this->error = error;
    }
    void tokenAuthorizeCancelledView(SHROAuthView*) override { ++cancels; }

    std::string callback;
    int reports = 0;
    int cancels = 0;
    bool success = false;
    QueryParams params;
    std::optional<SHRError> error;
};

class SHROAuthViewTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        platform::setURLOpener([this](const std::string& url) {
            opened.push_back(url);
            return browser;
        });
        listener = RefPtr<SHROAuthCallbackListener>::make("http://127.0.0.1/twitter-callback");
        ASSERT_TRUE(listener->listening());
        authorizer = RefPtr<FakeAuthorizer>::make();
        authorizer->callback = listener->callbackURL();
    }
    void TearDown() override {
        platform::setURLOpener(nullptr);
        view = nullptr;
        listener = nullptr;
        authorizer = nullptr;
        platform::DispatchQueue::main().drain();
        SHR::purgeCurrentHelper();
        _pool.drain();
        TextureTest::TearDown();
    }

    // What the browser gets back from the listener. The listener hands the callback to the main queue
    // before it answers, so the page has heard once the reply is in.
    std::pair<int, std::string> visit(const std::string& url) {
        platform::HttpClient::Request request;
        request.url = url;
        std::optional<platform::HttpClient::Response> reply;
        platform::HttpClient::shared().send(request, [&](const auto& response) { reply = response; });
        drainMainQueueUntil([&] { return reply.has_value(); });
        platform::DispatchQueue::main().drain();
        return {reply->status, reply->text()};
    }

    std::vector<std::string> opened;
    bool browser = true;
    RefPtr<SHROAuthCallbackListener> listener;
    RefPtr<FakeAuthorizer> authorizer;
    RefPtr<SHROAuthView> view;
};

TEST_F(SHROAuthViewTest, TheCallbackWithAQueryReportsItsPairsOnce) {
    EXPECT_EQ(listener->callbackURL().rfind("http://127.0.0.1:", 0), 0u);
    view = SHROAuthView::viewWithURL("http://127.0.0.1:1/oauth/authorize?oauth_token=t", authorizer.get(),
                                     listener.get());
    EXPECT_EQ(opened, std::vector<std::string>{"http://127.0.0.1:1/oauth/authorize?oauth_token=t"});
    EXPECT_TRUE(view->openedInBrowser());
    EXPECT_TRUE(view->isSpinning());

    EXPECT_EQ(visit(listener->callbackURL() + "x?oauth_token=t").first, 404) << "beside the callback";
    EXPECT_EQ(authorizer->reports, 0);
    const auto [status, page] = visit(listener->callbackURL() + "?oauth_token=t&oauth_verifier=v%2B1");
    EXPECT_EQ(status, 200);
    EXPECT_NE(page.find("You can return to Wakeloop now"), std::string::npos);
    EXPECT_EQ(authorizer->reports, 1);
    EXPECT_TRUE(authorizer->success);
    EXPECT_EQ(authorizer->params,
              (SHROAuthView::QueryParams{{"oauth_token", "t"}, {"oauth_verifier", "v+1"}}));
    EXPECT_FALSE(view->isSpinning());

    visit(listener->callbackURL() + "?oauth_token=again");
    view->cancel();
    EXPECT_EQ(authorizer->reports, 1) << "one outcome at most";
    EXPECT_EQ(authorizer->cancels, 0);
}

TEST_F(SHROAuthViewTest, NoQueryCancelAndTheClockCancel) {
    browser = false;
    view = SHROAuthView::viewWithURL("https://api.example/oauth/authorize?oauth_token=t", authorizer.get(),
                                     listener.get());
    EXPECT_FALSE(view->openedInBrowser()) << "the screen shows the address instead";
    visit(listener->callbackURL());
    EXPECT_EQ(authorizer->cancels, 1);
    EXPECT_EQ(authorizer->reports, 0);

    auto clock = std::make_shared<platform::ManualClock>();
    platform::DispatchQueue::main().setClock(clock);
    auto waiting = RefPtr<FakeAuthorizer>::make();
    waiting->callback = authorizer->callback;
    RefPtr<SHROAuthView> idle =
        SHROAuthView::viewWithURL("https://api.example/a", waiting.get(), listener.get());
    clock->advanceSeconds(SHROAuthView::kTimeout - 1);
    platform::DispatchQueue::main().drain();
    EXPECT_EQ(waiting->cancels, 0);
    clock->advanceSeconds(1);
    platform::DispatchQueue::main().drain();
    EXPECT_EQ(waiting->cancels, 1) << "five minutes without a callback";
    platform::DispatchQueue::main().setClock(platform::DispatchClock::system());
}

TEST_F(SHROAuthViewTest, ALoadFailureReportsAnErrorButACancelledLoadNothing) {
    view = SHROAuthView::viewWithURL("https://api.example/a", authorizer.get(), listener.get());
    view->webViewDidFailLoad({"NSURLErrorDomain", -999, "cancelled"});
    EXPECT_EQ(authorizer->reports, 0);
    view->webViewDidFailLoad({"NSURLErrorDomain", -1004, "could not connect"});
    EXPECT_EQ(authorizer->reports, 1);
    EXPECT_FALSE(authorizer->success);
    EXPECT_EQ(authorizer->error->code, -1004);
}

} // namespace
