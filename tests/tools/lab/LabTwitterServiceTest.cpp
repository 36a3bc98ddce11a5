/*
 * Signs requests the way the game does, turns each into the form the loopback HTTP server would
 * deliver, and hands it straight to twitterServiceReply with no connection in between. request()
 * builds, send() converts through received() and returns the answer, and logIn() chains these into
 * a login that yields an access token. What the service prints goes to a temporary file, one per
 * test, which output() reads back. One test walks the routes with a logged-in account; the other
 * sends requests that are refused, shortened or left unanswered.
 */
#include "tools/lab/LabTwitterService.h"

#include "platform/core/PropertyValue.h"
#include "sharing/core/SharingPUConfigurator.h"
#include "sharing/oauth/OAJSONReader.h"
#include "sharing/oauth/OAMutableURLRequest.h"
#include "sharing/oauth/OARequestParameter.h"
#include "sharing/oauth/OAURLEncoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

namespace {

using platform::LoopbackHttpServer;

// OAuth signs the full URL, while a server sees only the path and the Host header, so the Host
// that received() adds has to name this same address and port.
constexpr const char* kOrigin = "http://127.0.0.1:8080";
// Nothing needs to listen here: the login only inspects the redirect that points to it.
constexpr const char* kCallback = "http://127.0.0.1:40001/twitter-callback";

// The service's answers to requests made as the game makes them, signed with the game's consumer, with
// what it printed.
class LabTwitterServiceTest : public ::testing::Test {
protected:
    void SetUp() override { printed = std::tmpfile(); }
    void TearDown() override { std::fclose(printed); }

    static OAConsumer consumer() {
        const auto configurator = RefPtr<SharingPUConfigurator>::make();
        return {configurator->twitterConsumerKey().toString(), configurator->twitterSecret().toString()};
    }

    // Without a signer the request carries the game's consumer; an empty OAConsumer() makes
    // received() leave it unsigned.
    static RefPtr<OAMutableURLRequest> request(const std::string& method, const std::string& path,
                                               std::optional<OAToken> token = std::nullopt,
                                               OAConsumer signer = consumer()) {
        auto made = RefPtr<OAMutableURLRequest>::make(kOrigin + path, std::move(signer), std::move(token));
        made->setHTTPMethod(method);
        return made;
    }

    // The request as the loopback server hands it over.
    static LoopbackHttpServer::Request received(OAMutableURLRequest* sent) {
        // Signing waits until here so that the method, parameters and OAuth fields set after
        // request() are covered by the signature. A request that already has an Authorization
        // header is not signed again.
        if (sent->valueForHTTPHeaderField("Authorization") == std::nullopt && !sent->consumer().key().empty())
            sent->prepare();
        LoopbackHttpServer::Request request;
        request.method = sent->HTTPMethod();
        request.target = sent->URL().substr(std::string(kOrigin).size());
        const std::size_t query = request.target.find('?');
        // With no question mark, find() gives npos and substr(0, npos) keeps the whole target as
        // the path. For "/oauth/authorize?oauth_token=x" the path is "/oauth/authorize" and the
        // query "oauth_token=x".
        request.path = request.target.substr(0, query);
        request.query = query == std::string::npos ? std::string() : request.target.substr(query + 1);
        request.version = "HTTP/1.1";
        request.headers = sent->allHTTPHeaderFields();
        request.headers.emplace_back("Host", "127.0.0.1:8080");
        request.body.assign(sent->HTTPBody().begin(), sent->HTTPBody().end());
        return request;
    }

    std::optional<LoopbackHttpServer::Reply> send(OAMutableURLRequest* sent) {
        return twitterServiceReply(received(sent), printed);
    }

    std::string output() const {
        std::string text;
        // C requires a repositioning between writing and reading a stream. Reading on to the end
        // of the file then lets a later send() print again without another one.
        std::rewind(printed);
        for (int c; (c = std::fgetc(printed)) != EOF;)
            text += static_cast<char>(c);
        return text;
    }

    static std::string field(const std::string& form, std::string_view name) {
        for (const OARequestParameter& parameter : OARequestParameter::parametersFromQuery(form))
            if (parameter.name() == name)
                return parameter.value();
        // A missing name gives an empty string, the same as an empty value, so callers can't tell
        // the two apart.
        return {};
    }

    static std::string header(const LoopbackHttpServer::Reply& reply, std::string_view name) {
        for (const auto& [key, value] : reply.headers)
            if (key == name)
                return value;
        return {};
    }

    // The three legs of the login; the access token.
    OAToken logIn() {
        auto tokenRequest = request("POST", "/oauth/request_token");
        tokenRequest->setOAuthParameterName("oauth_callback", kCallback);
        const auto requestToken = send(tokenRequest.get());
        EXPECT_EQ(requestToken->status, 200);
        const OAToken issued(field(requestToken->body, "oauth_token"),
                             field(requestToken->body, "oauth_token_secret"));

        // This leg is the page a browser opens, so it carries no signature, only the request token
        // in its query.
        auto page = request("GET", "/oauth/authorize?oauth_token=" + URLEncodedString(issued.key()),
                            std::nullopt, OAConsumer());
        const auto authorized = twitterServiceReply(received(page.get()), printed);
        EXPECT_EQ(authorized->status, 302);
        const std::string back = header(*authorized, "Location");
        EXPECT_TRUE(back.starts_with(std::string(kCallback) +
                                     "?oauth_token=" + URLEncodedString(issued.key()) + "&oauth_verifier="))
            << back;
        EXPECT_NE(header(*authorized, "Set-Cookie"), "");
        const std::string verifier = field(back.substr(back.find('?') + 1), "oauth_verifier");

        // The wrong verifier goes first, with the same request token: the refusal must not use the
        // token up, or the right verifier after it would fail.
        auto wrong = request("POST", "/oauth/access_token", issued);
        wrong->setOAuthParameterName("oauth_verifier", verifier + "x");
        EXPECT_EQ(send(wrong.get())->status, 401);
        auto access = request("POST", "/oauth/access_token", issued);
        access->setOAuthParameterName("oauth_verifier", verifier);
        const auto accessToken = send(access.get());
        EXPECT_EQ(accessToken->status, 200);
        return {field(accessToken->body, "oauth_token"), field(accessToken->body, "oauth_token_secret")};
    }

    std::FILE* printed = nullptr;
};

// After a login every signed route answers: the user, a follow, a status whose text JSON must quote, an
// image with its link, and a route the service does not have.
TEST_F(LabTwitterServiceTest, ALoggedInAccountReachesEveryRoute) {
    const OAToken account = logIn();
    // OAuth percent-encodes a slash, so a key that holds one makes the signed requests below
    // depend on both sides encoding it alike.
    ASSERT_NE(account.key().find('/'), std::string::npos);

    const auto user = send(request("GET", "/1/account/verify_credentials.json", account).get());
    ASSERT_EQ(user->status, 200);
    const std::optional<platform::PropertyValue> userJSON = OAJSONReader::read(user->body);
    ASSERT_TRUE(userJSON && userJSON->dictionary());
    EXPECT_EQ(userJSON->dictionary()->at("screen_name").toString(), "wakeloop");

    EXPECT_EQ(send(request("POST", "/1/friendships/create/wakeloop.json", account).get())->status, 200);

    auto update = request("POST", "/1/statuses/update.json", account);
    // A quote, a backslash and a line break each need an escape in JSON; reading the answer back
    // must give exactly these characters.
    const std::string status = "A \"quoted\" lap\\\nsecond line";
    update->setParameters({OARequestParameter("status", status)});
    const auto posted = send(update.get());
    ASSERT_EQ(posted->status, 200);
    const std::optional<platform::PropertyValue> postedJSON = OAJSONReader::read(posted->body);
    ASSERT_TRUE(postedJSON && postedJSON->dictionary()) << posted->body;
    EXPECT_EQ(postedJSON->dictionary()->at("text").toString(), status);

    // OAuth echo: the image host checks the credentials delegated for verify_credentials.
    const std::string provider = std::string(kOrigin) + "/1/account/verify_credentials.json";
    // This request is prepared but never sent: only its Authorization header is wanted, which the
    // upload carries in a header of its own. It is made for the same URL as the provider header
    // names, because the signature covers the URL.
    auto verify = RefPtr<OAMutableURLRequest>::make(provider, consumer(), account);
    verify->prepare();
    const auto upload = [&](const std::string& media) {
        // The upload's own consumer is empty, so received() adds no Authorization header and the
        // delegated credentials are all it has to offer.
        auto sent =
            RefPtr<OAMutableURLRequest>::make(std::string(kOrigin) + "/api/2/upload.xml", OAConsumer());
        sent->setHTTPMethod("POST");
        sent->setHTTPHeaderField("X-Auth-Service-Provider", provider);
        sent->setHTTPHeaderField("X-Verify-Credentials-Authorization",
                                 verify->valueForHTTPHeaderField("Authorization").value_or(""));
        sent->setHTTPHeaderField("Content-Type", "multipart/form-data; boundary=B");
        const std::string body =
            "--B\r\nContent-Disposition: form-data; name=\"media\"\r\n\r\n" + media +
            "\r\n--B\r\nContent-Disposition: form-data; name=\"message\"\r\n\r\nhi\r\n--B--\r\n";
        sent->setHTTPBody({body.begin(), body.end()});
        return send(sent.get());
    };
    // The credentials are the same in both uploads, so the 400 here is down to the media, which
    // doesn't start as a JPEG does.
    EXPECT_EQ(upload("GIF89a")->status, 400);
    // Four marker bytes, a space and "jpeg" make the 9 bytes that the printed line must count.
    const auto image = upload("\xFF\xD8\xFF\xE0 jpeg");
    ASSERT_EQ(image->status, 200);
    EXPECT_NE(image->body.find("<url>http://127.0.0.1:8080/i/"), std::string::npos) << image->body;

    EXPECT_EQ(send(request("GET", "/1/nothing.json", account).get())->status, 404);

    const std::string printedText = output();
    for (const char* line : {"twitter: verify credentials", "twitter: follow wakeloop.json",
                             "twitter: status \"A \"quoted\" lap", "imagehost: upload refused: no JPEG",
                             "imagehost: upload 9 bytes of JPEG, message \"hi\""})
        EXPECT_NE(printedText.find(line), std::string::npos) << line << "\n" << printedText;
}

// What arrives unsigned, signed by another consumer or with a token never issued is refused as Twitter
// refuses it; the shortener needs no signature; other paths are not the service's.
TEST_F(LabTwitterServiceTest, RefusesWhatIsNotSignedAndShortensAnyAddress) {
    // The key is the game's and only the secret differs, so the refusal has to come from checking
    // the signature, not from an unknown key.
    const OAConsumer impostor(consumer().key(), "not the secret");
    struct Case {
        RefPtr<OAMutableURLRequest> request;
        int status;
        const char* body;
    };
    const Case cases[] = {
        {request("POST", "/oauth/request_token", std::nullopt, impostor), 401, "Could not authenticate"},
        {request("GET", "/oauth/authorize?oauth_token=never%2Fissued"), 400, "Unknown request token"},
        {request("POST", "/oauth/access_token", OAToken("never/issued", "s")), 401, "Could not authenticate"},
        {request("POST", "/1/statuses/update.json", std::nullopt, OAConsumer()), 401,
         "Could not authenticate"},
        {request("GET", "/1/account/verify_credentials.json", OAToken("access/0+wk", "as0")), 401,
         "Could not authenticate"},
        {request("POST", "/1/friendships/create/wakeloop.json", std::nullopt, OAConsumer()), 401,
         "Could not authenticate"},
        {request("POST", "/api/2/upload.xml", std::nullopt, OAConsumer()), 401, "<code>401</code>"},
        {request("GET", "/v3/shorten?longUrl=https%3A%2F%2Fx.example%2Fa&format=txt", std::nullopt,
                 OAConsumer()),
         200, "http://127.0.0.1:8080/s/19\n"},
    };
    for (const Case& c : cases) {
        const auto reply = send(c.request.get());
        // An empty optional means that the path isn't the service's; it must be ruled out before
        // the reply is dereferenced.
        ASSERT_TRUE(reply) << c.request->URL();
        EXPECT_EQ(reply->status, c.status) << c.request->URL();
        EXPECT_NE(reply->body.find(c.body), std::string::npos) << c.request->URL() << ": " << reply->body;
    }
    EXPECT_NE(output().find("shortener: https://x.example/a"), std::string::npos) << output();
    EXPECT_FALSE(send(request("GET", "/aas.do", std::nullopt, OAConsumer()).get()));
}

} // namespace
