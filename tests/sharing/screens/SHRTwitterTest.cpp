/*
 * Runs the Twitter sharer from share() to the posted status against a loopback HTTP server that
 * plays both the service and the image host. The fixture points both service addresses at that
 * server, stands in for the browser by fetching whatever page is opened, and collects
 * notifications, replay outcomes and accepted statuses as plain strings to compare. Control goes
 * from the sharer through the login's three requests to its form, which a test sends by hand, and
 * then to the upload and the status post, or to the offline queue that replay() empties. The state
 * serve() shares with the tests is guarded by one mutex, and waiting is done by running the main
 * queue until a condition holds. The last tests check the reply parsers, the platform's compose
 * sheets and the login form without the browser.
 */
#include "sharing/screens/SHRTwitter.h"

#include "FakeComposeSheet.h"
#include "SharerTestSupport.h"
#include "platform/core/HttpClient.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OpenURL.h"
#include "platform/core/Random.h"
#include "platform/core/ServiceEndpoints.h"
#include "platform/loopback/LoopbackHttpServer.h"
#include "sharing/core/ZRKeychain.h"
#include "sharing/oauth/OARequestParameter.h"
#include "sharing/oauth/OAURLEncoding.h"
#include "sharing/screens/SHRActivityIndicator.h"
#include "sharing/screens/SHRCustomFormControllerLargeTextField.h"
#include "sharing/screens/SHRFormController.h"
#include "sharing/screens/SHRFormFieldSettings.h"
#include "sharing/screens/SHROAuthView.h"
#include "sharing/screens/SHROfflineSharer.h"
#include "sharing/screens/SHRSharerRegistry.h"
#include "sharing/screens/ShareAlert.h"
#include "sharing/screens/ShareNavigation.h"
#include "sharing/screens/ShareStyle.h"

#include <mutex>

namespace {

using platform::LoopbackHttpServer;

// Puts nothing on a display: it flips the screen's presented flag, which is what isPresented()
// checks in the tests rely on.
class FakeHost : public SHRScreenHost {
public:
    bool presentViewController(SHRViewController* screen, bool) override {
        screen->setPresented(true);
        return true;
    }
    void dismissViewController(SHRViewController* screen, bool, std::function<void()> completion) override {
        screen->setPresented(false);
        // Runs the completion inside the dismiss call, as there is no animation to wait for; code
        // that goes on after a dismissal therefore continues before this returns.
        if (completion)
            completion();
    }
};

// Records failures instead of showing them, and never logs in again by itself.
class RecordingTwitterDelegate : public SHRSharerDelegate {
public:
    // An absent error is written as "(no error)", so that a test can tell a failure with no error
    // object from one with an empty description. The second half of each pair is whether a new
    // login was asked for.
    void sharer(SHRSharer*, const std::optional<SHRError>& error, bool shouldRelogin) override {
        failures.emplace_back(error ? error->localizedDescription : "(no error)", shouldRelogin);
    }
    void sharerFinishedSending(SHRSharer*) override { ++finished; }
    std::vector<std::pair<std::string, bool>> failures;
    int finished = 0;
};

// The game's configuration with the Twitter settings a test chooses.
class TwitterConfigurator : public OfflineConfigurator {
public:
    // The defaults leave the REST path unforced, the browser login in use and no account to
    // follow; tests fill the three in this order with braces.
    struct Settings {
        bool forceREST = false;
        bool xAuth = false;
        std::string username;
    };
    explicit TwitterConfigurator(Settings settings)
        : OfflineConfigurator(true), _settings(std::move(settings)) {}
    Value forcePreIOS5TwitterAccess() const override { return _settings.forceREST; }
    Value twitterUseXAuth() const override { return _settings.xAuth; }
    Value twitterUsername() const override { return _settings.username; }

private:
    Settings _settings;
};

// Reads one name="value" pair out of an OAuth header and returns the value still percent-encoded;
// a missing name gives an empty string. The first match wins, so the name has to be given whole: a
// bare "token" would also match the end of oauth_token.
std::string valueOf(const std::string& header, const std::string& name) {
    const std::size_t at = header.find(name + "=\"");
    if (at == std::string::npos)
        return {};
    // Skips the name and the two characters of =" after it: for oauth_token="at" found at 0, the
    // value starts at 11 + 2 = 13 and ends before the next quote.
    const std::size_t start = at + name.size() + 2;
    return header.substr(start, header.find('"', start) - start);
}

class SHRTwitterTest : public SharerTest {
protected:
    // The base fixture goes first; the window, the screen host and the addresses must all be in
    // place before a test makes its sharer, since share() uses them.
    void SetUp() override {
        SharerTest::SetUp();
        setOnline(true);
        // The activity box goes into a window, as in the game.
        window = RefPtr<VLNode>::make();
        window->onEnter();
        VLDirector::sharedDirector()->setNotificationNode(window.get());
        SHR::setScreenHost(RefPtr<FakeHost>::make().get());
        platform::ServiceEndpoints::set(platform::ServiceEndpoints::kTwitter, server.url(""));
        platform::ServiceEndpoints::set(platform::ServiceEndpoints::kImageHost, server.url(""));
        // The test plays the browser: it fetches the authorisation page and follows it back to the game.
        platform::setURLOpener([this](const std::string& url) {
            // Kept even though the page is fetched at once, so that tests can count the login
            // pages and check the exact address opened.
            opened.push_back(url);
            platform::HttpClient::Request page;
            page.url = url;
            // The page's redirect leads the client on to the game's own callback address, which is
            // how the login gets its verifier. The final response is of no interest here.
            platform::HttpClient::shared().send(page, [](const platform::HttpClient::Response&) {});
            return true;
        });
        for (const char* name :
             {SHRSharer::kSendDidFinish, SHRSharer::kSendDidFailWithError, SHRSharer::kAuthDidFinish})
            subscriptions.push_back(platform::NotificationCenter::defaultCenter().observe(
                name, [this](const platform::Notification& note) {
                    // Only a notification that carries "success" gets a suffix, so a login ends as
                    // "SHRAuthDidFinish YES" or "SHRAuthDidFinish NO" and a send is its bare name.
                    posts.push_back(note.name + (note.userInfo.count("success")
                                                     ? (note.userInfo.at("success").toBool() ? " YES" : " NO")
                                                     : ""));
                }));
    }
    void TearDown() override {
        // A screen shown while another was up comes a moment later: it has come before the presenter goes.
        waitFor([] { return !SHR::currentHelper()->pendingView(); });
        // The observers and the opener capture this fixture, so they are dropped before the queue
        // is drained below and late work can no longer write into it.
        subscriptions.clear();
        platform::setURLOpener(nullptr);
        for (const char* name : {"twitter", "imagehost"})
            platform::ServiceEndpoints::set(name, std::nullopt);
        SHR::setScreenHost(nullptr);
        // Work still queued runs here while the helper and the activity indicator exist; the
        // purges come after it.
        platform::DispatchQueue::main().drain();
        SHR::purgeCurrentHelper();
        SHRActivityIndicator::purgeCurrentIndicator();
        // The director lets go of the window before the window exits and is released, the reverse
        // of the order in SetUp.
        VLDirector::sharedDirector()->setNotificationNode(nullptr);
        window->onExit();
        window->cleanup();
        window = nullptr;
        SharerTest::TearDown();
    }

    // Answers by path and records what the tests check. Replies a test has scripted are used up
    // before the usual answers, and the mutex is held for the whole reply, so a test holding it
    // sees no half-recorded request.
    LoopbackHttpServer::Reply serve(const LoopbackHttpServer::Request& request) {
        std::lock_guard lock(mutex);
        const std::string auth = request.header("Authorization").value_or("");
        if (request.path == "/oauth/request_token") {
            // The callback arrives percent-encoded inside the Authorization header; it is decoded
            // here because the authorisation page later uses it as a real address to redirect to.
            callback = URLDecodedString(valueOf(auth, "oauth_callback"));
            // The token decodes to a/b+c, with characters that have to be encoded again in a URL;
            // a sharer that passed it on decoded would open a different address from the one
            // expected.
            return {200, "oauth_token=a%2Fb%2Bc&oauth_token_secret=rs"};
        }
        if (request.path == "/oauth/authorize") {
            // The page that logs the player in leaves its cookie; once authorised it sends the browser back.
            if (callback.empty())
                return {200, "Log in", {{"Set-Cookie", "session=1; Path=/oauth"}}};
            // The browser comes back with the token and a verifier, as OAuth 1.0a has it; the
            // verifier "ver" must then turn up in the access request.
            return LoopbackHttpServer::Reply::redirect(302, callback +
                                                                "?oauth_token=a%2Fb%2Bc&oauth_verifier=ver");
        }
        if (request.path == "/oauth/access_token") {
            // The browser login sends its verifier in the header, while the username and password
            // login sends its x_auth fields in the body; both are recorded, and a part that is
            // absent leaves its record empty.
            verifier = valueOf(auth, "oauth_verifier");
            for (const OARequestParameter& p : OARequestParameter::parametersFromQuery(request.body))
                accessParameters[p.name()] = p.value();
            accessCookie = request.header("Cookie").value_or("");
            return {200, "oauth_token=" + issuedToken + "&oauth_token_secret=as"};
        }
        if (request.path == "/api/2/upload.xml") {
            // Counts refused uploads too, so the number in an image link tells which attempt it
            // came from: a refused first upload and an accepted second one give 2.jpg.
            ++uploads;
            if (!uploadReplies.empty()) {
                LoopbackHttpServer::Reply reply = uploadReplies.front();
                // Each scripted reply serves one upload and is removed, so the next attempt gets
                // the usual answer.
                uploadReplies.erase(uploadReplies.begin());
                return reply;
            }
            // A service that has forgotten the stored login: the host cannot verify the delegated one.
            if (valueOf(request.header("X-Verify-Credentials-Authorization").value_or(""), "oauth_token") ==
                forgottenToken)
                return {401, "<?xml version=\"1.0\"?><rsp><code>401</code><msg>Unauthorized</msg></rsp>"};
            return {200, "<?xml version=\"1.0\"?><image><URL>https://img.example/" + std::to_string(uploads) +
                             ".jpg</URL></image>"};
        }
        if (request.path == "/1/statuses/update.json") {
            // A status met by a scripted reply is not recorded, so statuses holds just the tweets
            // the service accepted.
            if (!statusReplies.empty()) {
                LoopbackHttpServer::Reply reply = statusReplies.front();
                statusReplies.erase(statusReplies.begin());
                return reply;
            }
            for (const OARequestParameter& p : OARequestParameter::parametersFromQuery(request.body))
                if (p.name() == "status")
                    statuses.push_back(p.value());
            return {200, "{}"};
        }
        // Any other path gets a 404, the follow request among them; the request still shows in
        // server.requests().
        return {404, "{}"};
    }

    // The condition is checked on the test's side, so one that reads what serve() writes has to
    // take the mutex itself.
    static void waitFor(const std::function<bool()>& done) { drainMainQueueUntil(done); }

    // The Twitter form on top of the sharer, once the share has reached it: the kit's editor that a game
    // may change, null when the sharer opened any other.
    SHRCustomFormControllerLargeTextField* form(SHRTwitter* sharer) {
        // Waits for any large-text form and then casts to the kit's own subclass. A sharer that
        // opened a different editor thus ends the wait and yields null, which the callers assert
        // against.
        waitFor([&] { return dynamic_cast<SHRFormControllerLargeTextField*>(sharer->topViewController()); });
        return dynamic_cast<SHRCustomFormControllerLargeTextField*>(sharer->topViewController());
    }

    // Configured anew; the presenter and its screen host stay.
    static void configureTwitter(TwitterConfigurator::Settings settings) {
        // The old shared configuration is dropped first, so that the one made next is built from
        // the new configurator.
        SHRConfiguration::purgeSharedInstance();
        SHRConfiguration::sharedInstanceWithConfigurator(
            RefPtr<TwitterConfigurator>::make(std::move(settings)).get());
    }

    bool requested(const std::string& path) const {
        const auto requests = server.requests();
        return std::any_of(requests.begin(), requests.end(), [&](const auto& r) { return r.path == path; });
    }

    // Writes both halves of a login, as the key alone does not count as one. The values match what
    // the server issues by default, so a test can start logged in without opening a page.
    static void storeToken() {
        SHR::setAuthValue("at", "accessKey", "SHRTwitter");
        SHR::setAuthValue("as", "accessSecret", "SHRTwitter");
    }

    // Replays the offline queue through the registered Twitter sharer, as the game does, and waits for its
    // jobs to end.
    static void replay() {
        // Queue entries name their sharer by the string "SHRTwitter", so the class is registered
        // before the flush has to find it. Doing this again on a second replay in the same test is
        // expected.
        SHRSharerRegistry::registerClass<SHRTwitter>();
        SHROfflineSharer::install();
        SHR::flushOfflineQueue();
        waitForOfflineJobs();
    }
    // The replays' outcomes as posted, by name; one that needs a login says why.
    std::vector<std::string> outcomes;
    // The caller must hold the returned subscription for as long as it wants outcomes recorded.
    platform::NotificationCenter::Subscription hearOutcomes(const char* name) {
        return platform::NotificationCenter::defaultCenter().observe(
            name, [this](const platform::Notification& note) {
                // Gives strings such as "SHROfflineShareSent Twitter"; a share that needs a login
                // also gets "(login refused)" or "(no login)", depending on whether the
                // loginRefused flag is there and true.
                std::string outcome = note.name + " " + note.userInfo.at("title").toString();
                if (note.name == SHR::kOfflineShareNeedsLogin) {
                    const auto refused = note.userInfo.find("loginRefused");
                    outcome += refused != note.userInfo.end() && refused->second.toBool() ? " (login refused)"
                                                                                          : " (no login)";
                }
                outcomes.push_back(outcome);
            });
    }

    RefPtr<VLNode> window;
    // Guards what serve() reads or writes: the tokens, the callback, verifier, cookie and
    // parameters, the statuses, the scripted replies and the upload count. The posts, outcomes and
    // opened pages are used without it.
    std::mutex mutex;
    // An upload whose delegated credentials carry this token is answered with 401, as though the
    // service had dropped the login.
    std::string forgottenToken;
    std::string issuedToken = "at";
    // The callback also decides what the authorisation page does: empty means no login is under
    // way, so the page just sets its cookie; otherwise it redirects.
    std::string callback, verifier, accessCookie;
    std::map<std::string, std::string> accessParameters;
    std::vector<std::string> statuses;
    // Answers given before the usual ones, oldest first.
    std::vector<LoopbackHttpServer::Reply> uploadReplies, statusReplies;
    int uploads = 0;
    // Declared after the members serve() uses, so it is built after them and destroyed before
    // them; moving it up would let it outlive the state its handler touches.
    LoopbackHttpServer server{[this](const LoopbackHttpServer::Request& request) { return serve(request); }};
    std::vector<std::string> opened;
    std::vector<std::string> posts;
    std::vector<platform::NotificationCenter::Subscription> subscriptions;
};

// share() is called once, without a login: the request token, the authorisation page and the
// access token follow, and then the sharer opens its form by itself.
TEST_F(SHRTwitterTest, TheLoginsThreeLegsEndInTheKeychainAndTheShareGoesOn) {
    auto sharer = RefPtr<SHRTwitter>::make();
    SHRItem* item = SHRItem::text("T");
    // Tags become hashtags with spaces and punctuation taken out and letters beyond ASCII kept: "x
    // y" gives #xy and "über-fan" gives #überfan.
    item->setTags({"x y", "z", "über-fan"});
    sharer->setItem(item);
    EXPECT_FALSE(sharer->isAuthorized());
    sharer->share();
    SHRFormControllerLargeTextField* editor = form(sharer.get());
    ASSERT_NE(editor, nullptr);
    // The form being up means the login is done, so both halves of the issued token must be stored
    // by now.
    EXPECT_EQ(SHR::getAuthValueForKey("accessKey", "SHRTwitter"), "at");
    EXPECT_EQ(SHR::getAuthValueForKey("accessSecret", "SHRTwitter"), "as");
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(callback.rfind("http://127.0.0.1:", 0), 0u) << "the listener's own address";
        EXPECT_NE(callback.find("/twitter-callback"), std::string::npos);
        EXPECT_EQ(verifier, "ver") << "the callback's verifier goes with the access request";
    }
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], server.url("/oauth/authorize") + "?oauth_token=a%2Fb%2Bc") << "the token encoded";
    EXPECT_EQ(editor->text(), "T #xy #z #überfan");
    EXPECT_EQ(editor->maxTextLength(), 140u);
    // Opening the form posts nothing more; the send has yet to be asked for.
    EXPECT_EQ(posts, std::vector<std::string>{"SHRAuthDidFinish YES"});

    sharer->sendForm(editor);
    // The second post is the send's, after the login's.
    waitFor([&] { return posts.size() == 2; });
    EXPECT_EQ(posts.back(), "SHRSendDidFinish");
    std::lock_guard lock(mutex);
    EXPECT_EQ(statuses, std::vector<std::string>{"T #xy #z #überfan"});
}

// The game's image share: its status is its title (the store's address, the item's URL, is not tweeted),
// and the uploaded image's link is joined to it as it is posted.
TEST_F(SHRTwitterTest, AnImageShareUploadsWithDelegatedCredentialsAndTweetsItsTitleAndTheLink) {
    // With a login stored the share goes straight to its form, so the send's notification is the
    // first one posted.
    storeToken();
    auto sharer = RefPtr<SHRTwitter>::make();
    SHRItem* item = SHRItem::image(platform::PngImage(16, 16), "Check out Wakeloop on iOS!");
    item->setURL("https://store.example/wakeloop");
    sharer->setItem(item);
    sharer->share();
    SHRFormControllerLargeTextField* editor = form(sharer.get());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "Check out Wakeloop on iOS!");
    EXPECT_TRUE(editor->hasImage());
    EXPECT_EQ(editor->imageTextLength(), 25u);
    sharer->sendForm(editor);
    waitFor([&] { return !posts.empty(); });
    EXPECT_EQ(posts, std::vector<std::string>{"SHRSendDidFinish"});
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(statuses, std::vector<std::string>{"Check out Wakeloop on iOS! https://img.example/1.jpg"});
    }
    // The status kept on the item stays without the link; if it were stored there, sending the
    // item again would add a second link.
    EXPECT_EQ(sharer->item()->customValueForKey("status"), "Check out Wakeloop on iOS!")
        << "the link goes with the post only";
    const auto requests = server.requests();
    const auto upload = std::find_if(requests.begin(), requests.end(),
                                     [](const auto& r) { return r.path == "/api/2/upload.xml"; });
    ASSERT_NE(upload, requests.end());
    // The image host gets no token secret. It is told which address of the service verifies the
    // player and is given a header signed for that address, which it can pass on.
    EXPECT_EQ(upload->header("X-Auth-Service-Provider"), server.url("/1/account/verify_credentials.json"));
    const std::string echo = upload->header("X-Verify-Credentials-Authorization").value_or("");
    EXPECT_EQ(valueOf(echo, "oauth_token"), "at");
    EXPECT_EQ(valueOf(echo, "realm"), "http%3A%2F%2F127.0.0.1%3A" + std::to_string(server.port()) + "%2F");
    EXPECT_EQ(upload->header("Content-Type"), "multipart/form-data; boundary=0xKhTmLbOuNdArY");
    // The bytes FF D8 open every JPEG, so the picture was encoded as one for the upload and
    // follows its part's headers after one blank line.
    EXPECT_NE(upload->body.find(
                  "name=\"media\"; filename=\"upload.jpg\"\r\nContent-Type: image/jpg\r\n\r\n\xFF\xD8"),
              std::string::npos);
}

// Feeds reply bodies straight to the handler with no request made, so just the reading of the
// reply is tested.
TEST_F(SHRTwitterTest, ErrorRepliesLogInAgainOrFail) {
    struct Case {
        std::string reply;
        std::vector<std::pair<std::string, bool>> failures;
    };
    // A JSON error about the nonce is reported twice: first as a request to log in again, then
    // with its own text. A body that is not JSON but holds the code 401 asks for the login alone.
    // Other JSON errors give their text, and a body that is neither gives "Unknown Error".
    const Case cases[] = {
        {R"({"error":"Invalid / used nonce"})",
         {{"Could not authenticate you. Please relogin.", true}, {"Invalid / used nonce", false}}},
        {"<hash><code>401</code></hash>", {{"Could not authenticate you. Please relogin.", true}}},
        {R"({"error":"Status is a duplicate."})", {{"Status is a duplicate.", false}}},
        {"<html>bad gateway</html>", {{"Unknown Error", false}}},
    };
    for (const Case& c : cases) {
        auto sharer = RefPtr<SHRTwitter>::make();
        auto delegate = RefPtr<RecordingTwitterDelegate>::make();
        sharer->setShareDelegate(delegate.get());
        sharer->handleUnsuccessfulTicket({c.reply.begin(), c.reply.end()});
        EXPECT_EQ(delegate->failures, c.failures) << c.reply;
        if (c.failures.front().second) {
            // When a login is asked for, the sharer has to remember that a send was interrupted,
            // or the share would be lost after the player logs in.
            EXPECT_EQ(sharer->pendingAction(), SHRSharer::SHRPendingSend) << c.reply;
        }
    }
}

// Logging out of the service, as the share menu does for a service the player hides, is Twitter's own
// logout: the accounts, the user information and the authorisation page's cookies all go.
TEST_F(SHRTwitterTest, AStoredKeyWithoutItsSecretIsNoLoginAndLogoutForgetsEverything) {
    SHR::setAuthValue("at", "accessKey", "SHRTwitter");
    auto sharer = RefPtr<SHRTwitter>::make();
    EXPECT_FALSE(sharer->isAuthorized());
    EXPECT_FALSE(SHRSharer::isServiceAuthorized<SHRTwitter>());
    storeToken();
    SHR::setAuthValue("h", "sessionHandle", "SHRTwitter");
    EXPECT_TRUE(sharer->isAuthorized());
    EXPECT_TRUE(SHRSharer::isServiceAuthorized<SHRTwitter>());
    // The optional session handle is read back into the token along with the key and the secret.
    EXPECT_EQ(sharer->accessToken().sessionHandle(), "h");
    platform::Defaults::standard().set(SHRTwitter::kUserInfoKey,
                                       platform::PropertyValue::Dictionary{{"screen_name", "wakeloop"}});

    // The authorisation page leaves a cookie, which logout takes away with the accounts.
    platform::HttpClient::Request page;
    // No login has run in this test, so callback is empty and the page answers with its cookie
    // instead of a redirect.
    page.url = server.url("/oauth/authorize");
    // The shared cookie jar is the one logout has to clear; the later access request uses it too,
    // so the check sees the same cookies.
    page.cookies = platform::HttpClient::Cookies::Shared;
    std::optional<platform::HttpClient::Response> login;
    platform::HttpClient::shared().send(page, [&](const auto& r) { login = r; });
    waitFor([&] { return login.has_value(); });
    // logoutOfService is given a name, so the class behind it has to be registered before the
    // call.
    SHRSharerRegistry::registerClass<SHRTwitter>();
    SHR::logoutOfService("SHRTwitter");
    // The keychain is read directly, under the "SHR_AUTH_" prefix and the sharer's name, to show
    // that the entries themselves are gone.
    EXPECT_FALSE(ZRKeychain::passwordForService("SHR_AUTH_SHRTwitter", "accessKey"));
    EXPECT_FALSE(ZRKeychain::passwordForService("SHR_AUTH_SHRTwitter", "sessionHandle"));
    EXPECT_FALSE(SHRSharer::isServiceAuthorized<SHRTwitter>());
    EXPECT_FALSE(platform::Defaults::standard().contains(SHRTwitter::kUserInfoKey));
    platform::HttpClient::Request access;
    access.method = "POST";
    // The cookie was set for the path /oauth, which covers this address: had it survived the
    // logout, it would be sent here and recorded.
    access.url = server.url("/oauth/access_token");
    access.cookies = platform::HttpClient::Cookies::Shared;
    std::optional<platform::HttpClient::Response> reply;
    platform::HttpClient::shared().send(access, [&](const auto& r) { reply = r; });
    waitFor([&] { return reply.has_value(); });
    std::lock_guard lock(mutex);
    EXPECT_EQ(accessCookie, "") << "the page's cookie is gone";
}

TEST_F(SHRTwitterTest, ACancelledPageEndsTheLoginUnsuccessfully) {
    auto sharer = RefPtr<SHRTwitter>::make();
    // Called with no view at all: the result depends on the cancellation and not on which page was
    // cancelled.
    sharer->tokenAuthorizeCancelledView(nullptr);
    EXPECT_EQ(posts, std::vector<std::string>{"SHRAuthDidFinish NO"});
}

// The login page that comes up in the share is left by B or by Escape as by its Cancel: the login ends
// unsuccessfully and nothing more is asked of the service.
TEST_F(SHRTwitterTest, BOrEscapeOnTheLoginPageEndsTheLoginUnsuccessfully) {
    // The helper has to build its navigation as a ShareNavigation, since that is what the cast
    // below looks for and what handles the keys; the maker is reset at the end of the test.
    ShareNavigation::install();
    // A browser that never comes back.
    platform::setURLOpener([](const std::string&) { return true; });
    for (const int key : {ShareStyle::kB, ShareStyle::kPause}) {
        posts.clear();
        auto sharer = RefPtr<SHRTwitter>::make();
        sharer->setItem(SHRItem::text("T"));
        sharer->share();
        ShareNavigation* page = nullptr;
        waitFor([&] {
            // The page is picked up anew on each check, because the view may not be up yet and may
            // first hold some other screen.
            page = dynamic_cast<ShareNavigation*>(SHR::currentHelper()->currentView());
            return page && dynamic_cast<SHROAuthView*>(page->topViewController());
        });
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->leftButtonTitle(), "Cancel");
        EXPECT_TRUE(page->controlEvent(true, key));
        EXPECT_EQ(posts, std::vector<std::string>{"SHRAuthDidFinish NO"}) << "key " << key;
        // Leaving the page must not go on to exchange the request token.
        EXPECT_FALSE(requested("/oauth/access_token"));
        // Finishes the closed page's queued work before the next key's sharer starts.
        platform::DispatchQueue::main().drain();
    }
    SHRNavigationController::setMaker({});
}

// The game's default has no address for the service: the title menu's share waits in the queue, the
// player told so, and goes out from a run that has the address once logged in; replays without the
// address leave it waiting and say nothing.
TEST_F(SHRTwitterTest, WithoutTheServicesAddressTheShareWaitsInTheQueue) {
    // Undoes the address given in SetUp, before the sharer is made.
    platform::ServiceEndpoints::set(platform::ServiceEndpoints::kTwitter, std::nullopt);
    std::vector<platform::NotificationCenter::Subscription> heard;
    for (const char* name : {SHR::kOfflineShareSent, SHR::kOfflineShareFailed, SHR::kOfflineShareNeedsLogin})
        heard.push_back(hearOutcomes(name));
    auto sharer = RefPtr<SHRTwitter>::make();
    // canShare() says no, yet share() below still takes the item and queues it instead of dropping
    // it.
    EXPECT_FALSE(sharer->canShare());
    SHRItem* item = SHRItem::image(platform::PngImage(16, 16), "Check out Wakeloop on iOS!");
    item->setURL("https://store.example/wakeloop");
    item->setTags({"regatta"});
    sharer->setItem(item);
    sharer->share();
    EXPECT_EQ(posts, std::vector<std::string>{"SHRSendDidFailWithError"});
    ASSERT_TRUE(sharer->lastError());
    // Queuing is reported as a failed send, and the error's code is what tells "sent later" from a
    // real failure.
    EXPECT_EQ(sharer->lastError()->code, SHR::kErrorQueued);
    const std::vector<ShareAlert*> alerts = ShareAlert::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u) << "one alert, not an error's";
    EXPECT_EQ(alerts.front()->title(), "Not Sent Yet");
    alerts.front()->dismissWithClickedButtonIndex(0, false);
    const platform::PropertyValue::Array queued = SHR::getOfflineQueueList();
    ASSERT_EQ(queued.size(), 1u);
    // The tags are already worked into the queued status, but neither the item's URL nor an image
    // link is; the link is added when the replay has uploaded the picture.
    EXPECT_EQ(queued[0]["item"]["custom"]["status"],
              platform::PropertyValue("Check out Wakeloop on iOS! #regatta"));
    EXPECT_TRUE(opened.empty());

    replay();
    // The entry stays for a later run, as a missing address is no fault of the share.
    EXPECT_EQ(SHR::getOfflineQueueList().size(), 1u);
    EXPECT_TRUE(outcomes.empty()) << "nothing to tell while there is no address";

    platform::ServiceEndpoints::set(platform::ServiceEndpoints::kTwitter, server.url(""));
    // The address and a login are both needed now; with the address alone the replay would ask for
    // a login.
    storeToken();
    replay();
    EXPECT_TRUE(SHR::getOfflineQueueList().empty());
    EXPECT_EQ(outcomes, std::vector<std::string>{"SHROfflineShareSent Twitter"});
    std::lock_guard lock(mutex);
    EXPECT_EQ(statuses,
              std::vector<std::string>{"Check out Wakeloop on iOS! #regatta https://img.example/1.jpg"});
}

// An image share whose status could not be posted after its upload (the service down, or its login
// refused) posts it once, with one link, when it is tried again.
TEST_F(SHRTwitterTest, ARetriedImageSharePostsItsStatusOnceWithOneLink) {
    storeToken();
    const auto sent = hearOutcomes(SHR::kOfflineShareSent);
    {
        std::lock_guard lock(mutex);
        // One failure is scripted for the status post. The upload before it gets its usual answer,
        // so the share fails halfway with 1.jpg already made.
        statusReplies = {{503, "{}"}};
    }
    auto sharer = RefPtr<SHRTwitter>::make();
    sharer->setQuiet(true);
    sharer->setItem(SHRItem::image(platform::PngImage(16, 16), "Lap record!"));
    sharer->share();
    SHRFormControllerLargeTextField* editor = form(sharer.get());
    ASSERT_NE(editor, nullptr);
    sharer->sendForm(editor);
    waitFor([&] { return !posts.empty(); });
    ASSERT_EQ(SHR::getOfflineQueueList().size(), 1u);
    // The queued status must not hold the link of the failed attempt, or the replay would post two
    // links.
    EXPECT_EQ(SHR::getOfflineQueueList()[0]["item"]["custom"]["status"],
              platform::PropertyValue("Lap record!"));
    replay();
    EXPECT_TRUE(SHR::getOfflineQueueList().empty());
    EXPECT_EQ(outcomes, std::vector<std::string>{"SHROfflineShareSent Twitter"});

    // Refused for its login: posted again after the new one.
    {
        std::lock_guard lock(mutex);
        statusReplies = {{401, R"({"error":"Could not authenticate with OAuth."})"}};
    }
    posts.clear();
    auto again = RefPtr<SHRTwitter>::make();
    again->setQuiet(true);
    // This delegate records the request for a login and does nothing about it, which leaves the
    // moment of the retry to the test.
    again->setShareDelegate(RefPtr<RecordingTwitterDelegate>::make().get());
    again->setItem(SHRItem::image(platform::PngImage(16, 16), "Podium!"));
    again->share();
    editor = form(again.get());
    ASSERT_NE(editor, nullptr);
    again->sendForm(editor);
    // This refusal is a JSON error about authentication, so two failures are posted: the request
    // to log in and then the error's own text.
    waitFor([&] { return posts.size() == 2; });
    EXPECT_EQ(again->pendingAction(), SHRSharer::SHRPendingSend);
    posts.clear();
    // Stands for the moment after the new login: the interrupted send runs again from its upload.
    again->tryPendingAction();
    waitFor([&] { return !posts.empty(); });
    EXPECT_EQ(posts, std::vector<std::string>{SHRSharer::kSendDidFinish});
    std::lock_guard lock(mutex);
    // The picture is uploaded anew on each attempt: 1 and 2 belong to the first share, 3 and 4 to
    // the second, so the accepted tweets carry 2.jpg and 4.jpg.
    EXPECT_EQ(statuses, (std::vector<std::string>{"Lap record! https://img.example/2.jpg",
                                                  "Podium! https://img.example/4.jpg"}));
}

// A refused upload fails with no error object (the kit then says "There was an error while sharing"),
// unless the host refuses the login, which asks for a new one; a failing host leaves the share queued.
TEST_F(SHRTwitterTest, ARefusedUploadFailsWithoutAnErrorUnlessItsLoginIsRefused) {
    storeToken();
    struct Case {
        LoopbackHttpServer::Reply reply;
        std::vector<std::pair<std::string, bool>> failures;
        // Empty where the sharer keeps no error object, which the test has to tell apart from any
        // code.
        std::optional<int> lastErrorCode;
        std::size_t queued;
    };
    const std::string kRelogin = "Could not authenticate you. Please relogin.";
    // A plain 400 or 413 has no error object. A 401 asks for a login, and with a JSON error it
    // fails a second time with the error's text, so the last code is 2 and not 1. A 200 without a
    // link is an unknown error. A 503 is the one case that leaves an entry in the queue.
    const Case cases[] = {
        {{400, "<rsp><code>400</code><msg>No image</msg></rsp>"}, {{"(no error)", false}}, std::nullopt, 0},
        {{413, ""}, {{"(no error)", false}}, std::nullopt, 0},
        {{401, "<rsp><code>401</code><msg>Unauthorized</msg></rsp>"}, {{kRelogin, true}}, 1, 0},
        {{401, R"({"error":"Could not authenticate with OAuth."})"},
         {{kRelogin, true}, {"Could not authenticate with OAuth.", false}},
         2,
         0},
        {{200, "<rsp>no link</rsp>"}, {{"Unknown Error", false}}, 2, 0},
        {{503, ""},
         {{"Twitter cannot be reached now: your share will be sent when it can be", false}},
         SHR::kErrorQueued,
         1},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.reply.status) + " " + c.reply.body;
        {
            std::lock_guard lock(mutex);
            uploadReplies = {c.reply};
        }
        // Emptied for each case, so the queue's size counts this case's share alone.
        SHR::saveOfflineQueueList({});
        auto sharer = RefPtr<SHRTwitter>::make();
        sharer->setQuiet(true);
        auto delegate = RefPtr<RecordingTwitterDelegate>::make();
        sharer->setShareDelegate(delegate.get());
        sharer->setItem(SHRItem::image(platform::PngImage(16, 16), "T"));
        sharer->share();
        SHRFormControllerLargeTextField* editor = form(sharer.get());
        ASSERT_NE(editor, nullptr) << name;
        sharer->sendForm(editor);
        waitFor([&] { return delegate->failures.size() == c.failures.size(); });
        // Runs what is still queued after the expected number of failures has come, so that an
        // extra one would show in the comparison.
        platform::DispatchQueue::main().drain();
        EXPECT_EQ(delegate->failures, c.failures) << name;
        EXPECT_EQ(sharer->lastError() ? std::optional(sharer->lastError()->code) : std::nullopt,
                  c.lastErrorCode)
            << name;
        EXPECT_EQ(SHR::getOfflineQueueList().size(), c.queued) << name;
    }
    std::lock_guard lock(mutex);
    // In none of the cases may a tweet go out once its upload has failed.
    EXPECT_TRUE(statuses.empty());
}

// The game's start with a tweet queued and no image host: the replay's upload fails at once, its job lets
// go of the sharer, and the sharer's send still has to return safely; the share waits for a later start.
TEST_F(SHRTwitterTest, AReplayWhoseImageHostHasNoAddressLeavesTheShareQueued) {
    storeToken();
    platform::ServiceEndpoints::set(platform::ServiceEndpoints::kImageHost, std::nullopt);
    SHRItem* item = SHRItem::image(platform::PngImage(16, 16), "Check out Wakeloop on iOS!");
    // This item goes into the queue without passing through the form, so its status has to be set
    // by hand.
    item->setCustomValue("Check out Wakeloop on iOS!", "status");
    ASSERT_TRUE(SHR::addToOfflineQueue(item, "SHRTwitter"));
    replay();
    EXPECT_EQ(SHR::getOfflineQueueList().size(), 1u);
    EXPECT_EQ(posts, std::vector<std::string>{"SHRSendDidFailWithError"});
    // With no host address the upload fails before any request is made, and no status is posted
    // without its picture.
    EXPECT_TRUE(server.requests().empty());
}

// A share made online whose service does not answer waits in the queue, the player told so instead of
// losing it; the next replay with the service back sends it and says so.
TEST_F(SHRTwitterTest, AShareWhoseServiceCannotBeReachedIsQueuedAndSentLater) {
    storeToken();
    const auto sent = hearOutcomes(SHR::kOfflineShareSent);
    // Nothing listens on port 1.
    for (const char* service : {platform::ServiceEndpoints::kTwitter, platform::ServiceEndpoints::kImageHost})
        platform::ServiceEndpoints::set(service, "http://127.0.0.1:1");
    auto sharer = RefPtr<SHRTwitter>::make();
    sharer->setItem(SHRItem::image(platform::PngImage(16, 16), "Check out Wakeloop on iOS!"));
    sharer->share();
    SHRFormControllerLargeTextField* editor = form(sharer.get());
    ASSERT_NE(editor, nullptr);
    sharer->sendForm(editor);
    waitFor([&] { return !posts.empty(); });
    // Both addresses lead nowhere, so the failure is in the connection itself and not in a reply.
    EXPECT_EQ(posts, std::vector<std::string>{"SHRSendDidFailWithError"});
    ASSERT_TRUE(sharer->lastError());
    EXPECT_EQ(sharer->lastError()->code, SHR::kErrorQueued);
    ASSERT_EQ(SHR::getOfflineQueueList().size(), 1u);
    const std::vector<ShareAlert*> alerts = ShareAlert::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u) << "one alert: not the error's too";
    EXPECT_EQ(alerts.front()->message(),
              "Twitter cannot be reached now: your share will be sent when it can be");
    alerts.front()->dismissWithClickedButtonIndex(0, false);

    // Still unreachable at the next replay: the entry stays, and nothing is said.
    replay();
    // A replay that fails for the same reason must keep the one entry, neither dropping it nor
    // adding a copy.
    EXPECT_EQ(SHR::getOfflineQueueList().size(), 1u);
    EXPECT_TRUE(outcomes.empty());

    for (const char* service : {platform::ServiceEndpoints::kTwitter, platform::ServiceEndpoints::kImageHost})
        platform::ServiceEndpoints::set(service, server.url(""));
    replay();
    EXPECT_TRUE(SHR::getOfflineQueueList().empty());
    EXPECT_EQ(outcomes, std::vector<std::string>{"SHROfflineShareSent Twitter"});
    std::lock_guard lock(mutex);
    // The earlier attempts did not reach this server, so the upload that succeeds is its first and
    // gives 1.jpg.
    EXPECT_EQ(statuses, std::vector<std::string>{"Check out Wakeloop on iOS! https://img.example/1.jpg"});
}

// A service that no longer knows the stored login refuses the replay: the share stays and a new login is
// asked for, after which the queue goes out.
TEST_F(SHRTwitterTest, AReplayRefusedForItsLoginAsksForANewOneAndThenSends) {
    storeToken();
    // The same value as the stored token, so the login looks valid to the sharer and is refused
    // when the image host checks it.
    forgottenToken = "at";
    std::vector<platform::NotificationCenter::Subscription> heard;
    for (const char* name : {SHR::kOfflineShareSent, SHR::kOfflineShareFailed, SHR::kOfflineShareNeedsLogin})
        heard.push_back(hearOutcomes(name));
    SHRItem* item = SHRItem::image(platform::PngImage(16, 16), "T");
    item->setCustomValue("T", "status");
    ASSERT_TRUE(SHR::addToOfflineQueue(item, "SHRTwitter"));
    SHRSharerRegistry::registerClass<SHRTwitter>();
    SHROfflineSharer::install();
    // The game's replay, as it starts.
    SHR::replayOfflineQueueWhenOnline();
    waitFor([&] { return !outcomes.empty(); });
    waitForOfflineJobs();
    // The outcome says the login was refused, so the player can be told why a new one is wanted.
    EXPECT_EQ(outcomes, std::vector<std::string>{"SHROfflineShareNeedsLogin Twitter (login refused)"});
    EXPECT_EQ(SHR::getOfflineQueueList().size(), 1u);

    // The new login gets a new token, which the host verifies.
    {
        std::lock_guard lock(mutex);
        callback.clear();
        // Has to differ from forgottenToken, or the upload after the new login would be refused
        // again.
        issuedToken = "fresh";
    }
    outcomes.clear();
    // One call both runs the login and sends the waiting queue after it; the test starts no second
    // replay.
    SHROfflineSharer::logInToReplay("SHRTwitter");
    waitFor([&] { return !outcomes.empty(); });
    waitForOfflineJobs();
    EXPECT_EQ(outcomes, std::vector<std::string>{"SHROfflineShareSent Twitter"});
    EXPECT_TRUE(SHR::getOfflineQueueList().empty());
    EXPECT_EQ(opened.size(), 1u) << "one login page";
    std::lock_guard lock(mutex);
    // The refused upload was number 1, so the accepted one gives 2.jpg.
    EXPECT_EQ(statuses, std::vector<std::string>{"T https://img.example/2.jpg"}) << "sent once";
}

// A share that waited for the address, at a start that has it, waits for the player's first login, and
// says so (no login was refused). A login made in the run by another share sends it then, once, with no
// second login; the new share goes on as well.
TEST_F(SHRTwitterTest, ALoginMadeInTheRunSendsTheShareThatWaitedForIt) {
    std::vector<platform::NotificationCenter::Subscription> heard;
    for (const char* name : {SHR::kOfflineShareSent, SHR::kOfflineShareFailed, SHR::kOfflineShareNeedsLogin})
        heard.push_back(hearOutcomes(name));
    SHRItem* waiting = SHRItem::image(platform::PngImage(16, 16), "Waited");
    waiting->setCustomValue("Waited", "status");
    ASSERT_TRUE(SHR::addToOfflineQueue(waiting, "SHRTwitter"));
    SHRSharerRegistry::registerClass<SHRTwitter>();
    SHROfflineSharer::install();
    // There is an address but no stored login, so this replay can do no more than report that one
    // is needed.
    SHR::replayOfflineQueueWhenOnline();
    waitFor([&] { return !outcomes.empty(); });
    waitForOfflineJobs();
    EXPECT_EQ(outcomes, std::vector<std::string>{"SHROfflineShareNeedsLogin Twitter (no login)"});
    EXPECT_TRUE(opened.empty()) << "the replay asks nothing by itself";

    auto sharer = RefPtr<SHRTwitter>::make();
    sharer->setItem(SHRItem::image(platform::PngImage(16, 16), "New"));
    // This share has no login either, so it opens the login page; finishing that login is also
    // what sets the waiting share going.
    sharer->share();
    SHRFormControllerLargeTextField* editor = form(sharer.get());
    ASSERT_NE(editor, nullptr);
    waitFor([&] { return outcomes.size() > 1; });
    waitForOfflineJobs();
    EXPECT_EQ(outcomes, (std::vector<std::string>{"SHROfflineShareNeedsLogin Twitter (no login)",
                                                  "SHROfflineShareSent Twitter"}));
    EXPECT_TRUE(SHR::getOfflineQueueList().empty());
    {
        std::lock_guard lock(mutex);
        // The waiting share goes out while the new share's form is still open and unsent, so its
        // upload is the first.
        EXPECT_EQ(statuses, std::vector<std::string>{"Waited https://img.example/1.jpg"});
    }
    sharer->sendForm(editor);
    waitFor([&] {
        // The statuses are written by the server's handler, so each check takes the mutex.
        std::lock_guard lock(mutex);
        return statuses.size() > 1;
    });
    platform::DispatchQueue::main().drain();
    EXPECT_EQ(opened.size(), 1u) << "one login";
    // Outcomes tell of replays; the share sent from the form adds none.
    EXPECT_EQ(outcomes.size(), 2u);
    std::lock_guard lock(mutex);
    EXPECT_EQ(statuses, (std::vector<std::string>{"Waited https://img.example/1.jpg",
                                                  "New https://img.example/2.jpg"}));
}

// Random pixels hardly compress, so a picture of 1200 by 1200 is too big at the first quality and
// has to be encoded again at a lower one.
TEST(SHRTwitterReplyTest, ABigPhotoIsReencodedUnderTheLimit) {
    platform::PngImage photo(1200, 1200);
    // A fixed seed gives the same noise on each run, so the quality reached does not vary between
    // runs.
    std::uint32_t state = 7;
    for (std::uint8_t& byte : photo.pixels) {
        state = state * 1664525u + 1013904223u;
        // Takes the top byte of the state, since the low bits of such a generator repeat after
        // short cycles and would make the noise easier to compress.
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    int quality = 0;
    const std::vector<std::uint8_t> jpeg = SHRTwitter::jpegForUpload(photo, &quality);
    ASSERT_FALSE(jpeg.empty());
    EXPECT_LT(quality, 90) << "noise of this size does not fit at the first quality";
    EXPECT_LE(jpeg.size(), SHRTwitter::kMaxImageBytes);
    EXPECT_TRUE(SHRTwitter::jpegForUpload(platform::PngImage()).empty()) << "an image that will not encode";
}

TEST(SHRTwitterReplyTest, RepliesAreReadOrRefused) {
    // Each null becomes an empty string, inside nested objects and arrays too, as a property list
    // has no null. The two escapes form a surrogate pair for U+1F600, which must come out as one
    // four-byte UTF-8 character.
    const auto info = SHRTwitter::userInfo(
        R"({"name":"A","url":null,"status":{"place":null,"tags":[null,"t"]},"emoji":"\ud83d\ude00"})");
    ASSERT_TRUE(info);
    const platform::PropertyValue value(*info);
    EXPECT_EQ(value["url"], platform::PropertyValue(""));
    EXPECT_EQ(value["status"]["place"], platform::PropertyValue(""));
    EXPECT_EQ(value["status"]["tags"][0], platform::PropertyValue(""));
    EXPECT_EQ(value["emoji"], platform::PropertyValue("\xF0\x9F\x98\x80"));
    // The reply must be a JSON object with nothing after it; an array is refused although it is
    // valid JSON.
    EXPECT_FALSE(SHRTwitter::userInfo("[1]"));
    EXPECT_FALSE(SHRTwitter::userInfo(R"({"a":1} trailing)"));
    EXPECT_FALSE(SHRTwitter::userInfo(std::string(65, '[') + std::string(65, ']')));

    // The tag's case does not matter, not even between its opening and its end, but both must be
    // there: either one alone gives no link.
    EXPECT_EQ(SHRTwitter::uploadedImageURL("<rsp><URL>u</Url></rsp>"), "u");
    EXPECT_FALSE(SHRTwitter::uploadedImageURL("<rsp><url>u</rsp>"));
    EXPECT_FALSE(SHRTwitter::uploadedImageURL("<rsp>u</url></rsp>"));
}

} // namespace

namespace {

TEST_F(SHRTwitterTest, APlatformSheetTakesTheShareUnlessTheRESTPathIsForced) {
    using Kind = SHRComposeSheet::Kind;
    struct Case {
        const char* name;
        std::vector<Kind> sheets;
        bool forceREST;
        // Empty means that no sheet is used and the share takes the REST path.
        std::optional<Kind> used;
    };
    const Case cases[] = {
        {"the sheet for all services first", {Kind::Service, Kind::Tweet}, false, Kind::Service},
        {"else the tweet sheet", {Kind::Tweet}, false, Kind::Tweet},
        {"forced to the REST path", {Kind::Service, Kind::Tweet}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        configureTwitter({c.forceREST, false, ""});
        // Lives for one round and offers just that case's kinds of sheet; what the sharer asks for
        // is collected in made.
        FakeComposeSheets sheets(c.sheets);
        // Stored in each round so that the logout a sheet brings about, or its absence on the REST
        // path, can be seen.
        storeToken();
        posts.clear();
        auto sharer = RefPtr<SHRTwitter>::make();
        auto delegate = RefPtr<RecordingTwitterDelegate>::make();
        sharer->setShareDelegate(delegate.get());
        sharer->setQuiet(true);
        sharer->setItem(SHRItem::text("T"));
        EXPECT_TRUE(sharer->canShare()) << c.name;
        sharer->share();
        // On the forced path the sharer stops at its own form, which is left unsent, so this round
        // makes no request either.
        if (!c.used) {
            EXPECT_TRUE(sheets.made.empty()) << c.name;
            EXPECT_NE(form(sharer.get()), nullptr) << c.name << ": the REST share's own form";
            EXPECT_TRUE(sharer->isAuthorized()) << c.name << ": the login kept";
            continue;
        }
        ASSERT_EQ(sheets.made.size(), 1u) << c.name;
        FakeComposeSheet* sheet = sheets.made[0].get();
        EXPECT_EQ(sheet->kind, *c.used) << c.name;
        EXPECT_EQ(sheet->initialText, "T") << c.name;
        // The platform's sheet uses its own accounts, so the login stored for the REST path is
        // removed once a sheet takes the share.
        EXPECT_FALSE(ZRKeychain::passwordForService("SHR_AUTH_SHRTwitter", "accessKey"))
            << c.name << ": logged out";
        // Ends the sheet as the player would by posting; the finish has to reach both the
        // observers and the delegate given to the outer sharer.
        sheet->complete(SHRComposeSheet::Done);
        EXPECT_EQ(posts, std::vector<std::string>{SHRSharer::kSendDidFinish}) << c.name;
        EXPECT_EQ(delegate->finished, 1) << c.name << ": the sheet's sharer has the delegate";
        EXPECT_TRUE(opened.empty()) << c.name;
        platform::DispatchQueue::main().drain();
    }
    EXPECT_TRUE(server.requests().empty()) << "a sheet needs no login";

    // Without the service's address a sheet still posts.
    configureTwitter({false, false, ""});
    platform::ServiceEndpoints::set(platform::ServiceEndpoints::kTwitter, std::nullopt);
    // Asked first with no sheet and then with one, so the sheet alone accounts for the change in
    // the answer.
    EXPECT_FALSE(RefPtr<SHRTwitter>::make()->canShare());
    FakeComposeSheets sheets({Kind::Tweet});
    EXPECT_TRUE(RefPtr<SHRTwitter>::make()->canShare());
}

TEST_F(SHRTwitterTest, TheLoginFormOffersToFollowTheConfiguredAccount) {
    using Field = std::tuple<std::string, std::string, int, std::optional<std::string>>;
    // Makes a new sharer on each call, so the fields follow whatever configuration is current.
    const auto fields = [] {
        std::vector<Field> out;
        for (const RefPtr<SHRFormFieldSettings>& f : RefPtr<SHRTwitter>::make()->authorizationFormFields())
            out.emplace_back(f->label(), f->key(), f->type(), f->start());
        return out;
    };
    configureTwitter({false, true, ""});
    EXPECT_EQ(fields(), (std::vector<Field>{{"Username", "username", SHRFormFieldSettings::Username, ""},
                                            {"Password", "password", SHRFormFieldSettings::Password, ""}}));
    // Naming an account adds a third field, a switch that starts on; its value "1" is what the
    // item's followMe later holds.
    configureTwitter({false, true, "wakeloop"});
    EXPECT_EQ(fields(),
              (std::vector<Field>{{"Username", "username", SHRFormFieldSettings::Username, ""},
                                  {"Password", "password", SHRFormFieldSettings::Password, ""},
                                  {"Follow wakeloop", "followMe", SHRFormFieldSettings::Switch, "1"}}));

    // The form's values log in; the switch left on follows the account as the tweet goes.
    auto sharer = RefPtr<SHRTwitter>::make();
    ASSERT_TRUE(sharer->xAuth());
    sharer->setItem(SHRItem::text("T"));
    sharer->share();
    SHRFormController* login = sharer->pendingForm();
    ASSERT_NE(login, nullptr);
    ASSERT_EQ(login->sections().size(), 1u);
    // The rows come in the order of the fields checked above: username, password, then the switch,
    // which is left alone and so stays on.
    login->sections()[0].rows[0]->setDisplayValue("player");
    login->sections()[0].rows[1]->setDisplayValue("pass word");
    login->validateForm();
    SHRFormControllerLargeTextField* editor = form(sharer.get());
    ASSERT_NE(editor, nullptr);
    // The form can be the sharer's top screen while the login form is still being dismissed, so
    // being presented is waited for separately.
    waitFor([&] { return sharer->isPresented(); });
    EXPECT_TRUE(sharer->isPresented()) << "the login form gone, the tweet's form shown";
    {
        std::lock_guard lock(mutex);
        // The password holds a space to show that it survives the encoding of the request's body.
        EXPECT_EQ(accessParameters, (std::map<std::string, std::string>{{"x_auth_mode", "client_auth"},
                                                                        {"x_auth_password", "pass word"},
                                                                        {"x_auth_username", "player"}}));
    }
    // The login form's choice travels on the item, because the account is followed when the tweet
    // is sent and not at the login.
    EXPECT_EQ(sharer->item()->customValueForKey("followMe"), "1");
    EXPECT_FALSE(SHR::getAuthValueForKey("password", "SHRTwitter")) << "the password is never stored";
    EXPECT_EQ(SHR::getAuthValueForKey("accessKey", "SHRTwitter"), "at");
    sharer->sendForm(editor);
    // The follow request and the end of the send are two separate events, so the wait is for both.
    // The server answers the follow with 404, and the share still has to finish.
    waitFor([&] {
        return requested("/1/friendships/create/wakeloop.json") && posts.back() == SHRSharer::kSendDidFinish;
    });
    EXPECT_TRUE(requested("/1/friendships/create/wakeloop.json"));
    EXPECT_EQ(posts.back(), SHRSharer::kSendDidFinish);
    // Cleared after use, so sending the same item again does not ask to follow again.
    EXPECT_EQ(sharer->item()->customValueForKey("followMe"), std::nullopt) << "followed once";
}

} // namespace
