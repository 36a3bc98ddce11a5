/*
 * Answers, on a loopback server, the requests the game would send to Twitter, to a link shortener
 * and to an image host. twitterServiceReply() picks the answer by path and method. The OAuth steps
 * build on each other: a signed request token, its authorization with a redirect that carries a
 * verifier, then the exchange for an access token, which the later calls must be signed with.
 * Tokens and counters live in one ServiceState behind a mutex and last as long as the process.
 * Signatures are checked by signing the same request again with the game's own request class.
 */
#include "tools/lab/LabTwitterService.h"

#include "sharing/core/SharingPUConfigurator.h"
#include "sharing/oauth/OAMutableURLRequest.h"
#include "sharing/oauth/OARequestParameter.h"
#include "sharing/oauth/OAURLEncoding.h"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <string>

using platform::LoopbackHttpServer;

namespace {

using Reply = LoopbackHttpServer::Reply;

// A request token waiting for its exchange. The callback is "oob" when the client named none, and
// the verifier must come back with the exchange.
struct IssuedToken {
    std::string secret;
    std::string callback;
    std::string verifier;
};

// The mutex guards all the members. Request and access tokens share the counter issued, so in a
// first sign-in the request token is number 1 and the access token number 2.
struct ServiceState {
    std::mutex mutex;
    int issued = 0;
    std::map<std::string, IssuedToken> requestTokens;
    std::map<std::string, std::string> accessTokens; // key -> secret
    int statuses = 0;
    int uploads = 0;
};

ServiceState& state() {
    static ServiceState instance;
    return instance;
}

Reply json(int status, std::string body) {
    return Reply(status, std::move(body) + "\n", {{"Content-Type", "application/json; charset=utf-8"}});
}

Reply notAuthenticated() {
    return json(401, R"({"error":"Could not authenticate with OAuth."})");
}

// The name="value" pairs of an "OAuth ..." header, unescaped.
std::map<std::string, std::string> oauthFields(std::string_view header) {
    std::map<std::string, std::string> fields;
    if (!header.starts_with("OAuth "))
        return fields;
    header.remove_prefix(6);
    // Each round takes one pair: oauth_token="a%2Fb" is stored as a/b. A value ends at the next
    // quote, so a quote inside it must arrive percent-encoded. A malformed rest ends the loop and
    // keeps the pairs read so far; a repeated name keeps its last value.
    while (!header.empty()) {
        while (!header.empty() && (header.front() == ' ' || header.front() == ','))
            header.remove_prefix(1);
        const std::size_t eq = header.find("=\"");
        if (eq == std::string_view::npos)
            break;
        const std::size_t close = header.find('"', eq + 2);
        if (close == std::string_view::npos)
            break;
        fields[std::string(header.substr(0, eq))] = URLDecodedString(header.substr(eq + 2, close - eq - 2));
        header.remove_prefix(close + 1);
    }
    return fields;
}

// Read from the game's own sharing configuration, so both sides sign with the same credentials.
std::string consumerSecret() {
    return RefPtr<SharingPUConfigurator>::make()->twitterSecret().toString();
}

std::string consumerKey() {
    return RefPtr<SharingPUConfigurator>::make()->twitterConsumerKey().toString();
}

// Whether the header signs that request (method, address, body and content type) with the consumer's and
// the token's secrets. Under the lock.
bool signs(const std::map<std::string, std::string>& fields, const std::string& method,
           const std::string& url, const std::string& body, const std::optional<std::string>& contentType,
           const std::string& tokenSecret) {
    const auto field = [&](const char* name) {
        const auto found = fields.find(name);
        return found == fields.end() ? std::string() : found->second;
    };
    if (field("oauth_consumer_key") != consumerKey() || field("oauth_signature_method") != "HMAC-SHA1")
        return false;
    // The request-token step has no token yet, so an empty one means signing with the consumer's
    // credentials alone.
    const std::string token = field("oauth_token");
    // Realm, nonce and timestamp are taken from the received header: a fresh nonce or time would
    // give a different signature even for an honest request.
    auto expected = RefPtr<OAMutableURLRequest>::make(
        url, OAConsumer(consumerKey(), consumerSecret()),
        token.empty() ? std::nullopt : std::optional<OAToken>(OAToken(token, tokenSecret)), field("realm"),
        nullptr, field("oauth_nonce"), field("oauth_timestamp"));
    expected->setHTTPMethod(method);
    expected->setHTTPBody({body.begin(), body.end()});
    if (contentType)
        expected->setHTTPHeaderField("Content-Type", *contentType);
    // These two belong to the signed parameters when sent. They are added only if present, since
    // an additional empty parameter would change the signature.
    for (const char* extra : {"oauth_callback", "oauth_verifier"})
        if (fields.count(extra))
            expected->setOAuthParameterName(extra, field(extra));
    // Comes after everything that enters the signature has been set, and before the signature is
    // read.
    expected->prepare();
    return expected->signature() == field("oauth_signature");
}

// Gives the first parameter of that name; a missing one and an empty one both come back as an
// empty string.
std::string formValue(const std::string& body, std::string_view name) {
    for (const OARequestParameter& parameter : OARequestParameter::parametersFromQuery(body))
        if (parameter.name() == name)
            return parameter.value();
    return {};
}

// The named part of a multipart body.
std::optional<std::string> multipartField(const std::string& body, const std::string& boundary,
                                          std::string_view name) {
    // With boundary B, header line H and content abc, the marker is 3 long, the headers start at 0
    // + 3 + 2 = 5 and end at 6, and the next marker's line break is at 13. The content is then the
    // 13 - 6 - 4 = 3 bytes from 10.
    const std::string marker = "--" + boundary;
    std::size_t at = body.find(marker);
    while (at != std::string::npos) {
        // The 2 skips the line break after the marker. After the closing marker it skips the two
        // dashes instead, and the search then finds no further part.
        const std::size_t headersStart = at + marker.size() + 2;
        const std::size_t headersEnd = body.find("\r\n\r\n", headersStart);
        const std::size_t next = body.find("\r\n" + marker, headersStart);
        // A blank line found beyond the next marker belongs to a later part, so this one has no
        // proper end to its headers.
        if (headersEnd == std::string::npos || next == std::string::npos || headersEnd > next)
            return std::nullopt;
        const std::string headers = body.substr(headersStart, headersEnd - headersStart);
        if (headers.find("name=\"" + std::string(name) + "\"") != std::string::npos)
            return body.substr(headersEnd + 4, next - headersEnd - 4);
        // Skips the line break, so that at again points to a marker, as it did at the start.
        at = next + 2;
    }
    return std::nullopt;
}

// Number 1 of kind "request" gives request/1+wk, which reads request%2F1%2Bwk once encoded.
std::string newToken(std::string_view kind, int number) {
    // "/" and "+" make the game encode the token wherever it goes into an address.
    return std::string(kind) + "/" + std::to_string(number) + "+wk";
}

} // namespace

// An empty result means the path belongs to none of these services and the caller may handle it;
// for the paths that do belong, there is always a reply, a 404 at the least.
std::optional<Reply> twitterServiceReply(const LoopbackHttpServer::Request& request, std::FILE* out) {
    const std::string& path = request.path;
    const bool ours = path.starts_with("/oauth/") || path.starts_with("/1/") || path == "/api/2/upload.xml" ||
                      path == "/v3/shorten";
    if (!ours)
        return std::nullopt;
    // The client signs the full address it called, so the address is rebuilt from its own Host
    // header, port included. The links handed out below use the same origin.
    const std::string origin = "http://" + request.header("Host").value_or("127.0.0.1");
    const std::string url = origin + request.target;
    const auto fields = oauthFields(request.header("Authorization").value_or(""));
    const std::optional<std::string> contentType = request.header("Content-Type");
    ServiceState& service = state();
    // Held for the whole reply, so that looking up a token, checking it and replacing it happen as
    // one step.
    std::lock_guard lock(service.mutex);
    const auto log = [out](const std::string& line) {
        std::fprintf(out, "  %s\n", line.c_str());
        std::fflush(out);
    };

    if (path == "/v3/shorten" && request.method == "GET") {
        const auto query = OARequestParameter::parametersFromQuery(request.query);
        std::string longUrl;
        for (const auto& parameter : query)
            if (parameter.name() == "longUrl")
                longUrl = parameter.value();
        log("shortener: " + longUrl);
        // The short link's number is just the length of the long address: 31 characters give
        // /s/31.
        return Reply(200, origin + "/s/" + std::to_string(longUrl.size()) + "\n",
                     {{"Content-Type", "text/plain"}});
    }

    if (path == "/oauth/request_token" && request.method == "POST") {
        // No token secret exists at this step, so the signature is checked with an empty one.
        if (!signs(fields, "POST", url, request.body, contentType, ""))
            return notAuthenticated();
        const int number = ++service.issued;
        const std::string key = newToken("request", number);
        const std::string callback = fields.count("oauth_callback") ? fields.at("oauth_callback") : "oob";
        service.requestTokens[key] = {"rs" + std::to_string(number), callback,
                                      "v" + std::to_string(number) + "x"};
        log("twitter: request token \"" + key + "\", callback " + callback);
        // The key contains "/" and "+" and must be encoded in a form body; the token secret is
        // plain letters and digits and goes in as it is.
        return Reply(200,
                     "oauth_token=" + URLEncodedString(key) + "&oauth_token_secret=rs" +
                         std::to_string(number) + "&oauth_callback_confirmed=true",
                     {{"Content-Type", "application/x-www-form-urlencoded"}});
    }

    if (path == "/oauth/authorize" && request.method == "GET") {
        std::string token;
        for (const auto& parameter : OARequestParameter::parametersFromQuery(request.query))
            if (parameter.name() == "oauth_token")
                token = parameter.value();
        const auto found = service.requestTokens.find(token);
        // An "oob" token has no address to return to, so it is answered like an unknown one. For
        // the others there is no consent page: the redirect goes straight back to the callback
        // with the verifier.
        if (found == service.requestTokens.end() || found->second.callback == "oob") {
            log("twitter: authorize page for an unknown token \"" + token + "\"");
            return Reply(400, "Unknown request token\n", {{"Content-Type", "text/plain"}});
        }
        log("twitter: authorized \"" + token + "\", back to " + found->second.callback);
        Reply back = Reply::redirect(302, found->second.callback + "?oauth_token=" + URLEncodedString(token) +
                                              "&oauth_verifier=" + found->second.verifier);
        back.headers.emplace_back("Set-Cookie", "twitter_session=lab; Path=/; HttpOnly");
        return back;
    }

    if (path == "/oauth/access_token" && request.method == "POST") {
        const std::string token = fields.count("oauth_token") ? fields.at("oauth_token") : "";
        const auto found = service.requestTokens.find(token);
        // The token is looked up first, because its secret is needed for the signature; the short
        // circuit keeps found from being read when there is none.
        if (found == service.requestTokens.end() ||
            !signs(fields, "POST", url, request.body, contentType, found->second.secret))
            return notAuthenticated();
        // Checked after the signature. A wrong verifier leaves the request token in place, so the
        // exchange can be tried again.
        if (fields.count("oauth_verifier") == 0 || fields.at("oauth_verifier") != found->second.verifier) {
            log("twitter: access refused to \"" + token + "\": wrong verifier");
            return json(401, R"({"error":"Invalid oauth_verifier parameter"})");
        }
        // A request token can be exchanged once. found is invalid from here on, so nothing below
        // may read it.
        service.requestTokens.erase(found);
        const int number = ++service.issued;
        const std::string key = newToken("access", number);
        service.accessTokens[key] = "as" + std::to_string(number);
        log("twitter: access token \"" + key + "\" for verifier " + fields.at("oauth_verifier"));
        return Reply(200,
                     "oauth_token=" + URLEncodedString(key) + "&oauth_token_secret=as" +
                         std::to_string(number) + "&user_id=1&screen_name=wakeloop",
                     {{"Content-Type", "application/x-www-form-urlencoded"}});
    }

    // Everything else wants an access token.
    const auto accessSecret =
        [&](const std::map<std::string, std::string>& header) -> std::optional<std::string> {
        // The header fields are a parameter because an upload passes its delegated credentials
        // here, while the other calls pass their own Authorization fields.
        const auto found = header.count("oauth_token") ? service.accessTokens.find(header.at("oauth_token"))
                                                       : service.accessTokens.end();
        if (found == service.accessTokens.end())
            return std::nullopt;
        return found->second;
    };

    if (path == "/api/2/upload.xml" && request.method == "POST") {
        const std::string provider = request.header("X-Auth-Service-Provider").value_or("");
        const auto echo = oauthFields(request.header("X-Verify-Credentials-Authorization").value_or(""));
        const std::optional<std::string> secret = accessSecret(echo);
        // The upload carries a header the game signed for another request: a GET of the provider's
        // verify_credentials address with no body. It is therefore checked against that address
        // and not against this request's own.
        if (!secret || !provider.ends_with("/1/account/verify_credentials.json") ||
            !signs(echo, "GET", provider, "", std::nullopt, *secret)) {
            log("imagehost: upload refused: the delegated credentials do not verify");
            return Reply(401, "<?xml version=\"1.0\"?>\n<rsp><code>401</code><msg>Unauthorized</msg></rsp>\n",
                         {{"Content-Type", "application/xml"}});
        }
        const std::string type = contentType.value_or("");
        const std::size_t b = type.find("boundary=");
        // Takes everything after the 9 characters of "boundary=", so the boundary has to be the
        // last parameter of the content type.
        const std::string boundary = b == std::string::npos ? std::string() : type.substr(b + 9);
        const std::optional<std::string> media = multipartField(request.body, boundary, "media");
        const std::optional<std::string> message = multipartField(request.body, boundary, "message");
        // A JPEG file starts with the bytes FF D8 FF. The size is tested first, so shorter content
        // is refused without comparing.
        if (!media || media->size() < 3 || media->compare(0, 3, "\xFF\xD8\xFF") != 0) {
            log("imagehost: upload refused: no JPEG in the media field");
            return Reply(400, "<?xml version=\"1.0\"?>\n<rsp><code>400</code><msg>No image</msg></rsp>\n",
                         {{"Content-Type", "application/xml"}});
        }
        const int number = ++service.uploads;
        const std::string link = origin + "/i/" + std::to_string(number) + ".jpg";
        log("imagehost: upload " + std::to_string(media->size()) + " bytes of JPEG, message \"" +
            message.value_or("") + "\" -> " + link);
        return Reply(200,
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<image><url>" + link + "</url></image>\n",
                     {{"Content-Type", "application/xml"}});
    }

    // From here on even an unknown path must be signed: without a valid access token it gets a
    // 401, and only a signed request can reach the 404 at the end.
    const std::optional<std::string> secret = accessSecret(fields);
    if (!secret || !signs(fields, request.method, url, request.body, contentType, *secret)) {
        log("twitter: " + request.method + " " + path + " refused: not signed with an access token");
        return notAuthenticated();
    }
    if (path == "/1/statuses/update.json" && request.method == "POST") {
        const std::string status = formValue(request.body, "status");
        const int number = ++service.statuses;
        log("twitter: status \"" + status + "\"");
        // The player's text, quotes and line breaks included, goes back as a JSON string; bytes that are no
        // UTF-8 become U+FFFD rather than stop the reply.
        return json(200, nlohmann::json{{"id", number}, {"text", status}}.dump(
                             -1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    if (path == "/1/account/verify_credentials.json" && request.method == "GET") {
        log("twitter: verify credentials");
        return json(200, R"({"id":1,"screen_name":"wakeloop","name":"Wakeloop Player","url":null,)"
                         R"("status":{"text":"\u2713 ready","place":null}})");
    }
    if (path.starts_with("/1/friendships/create/") && request.method == "POST") {
        // 22 is the length of the prefix "/1/friendships/create/", so what is left names the
        // account to follow.
        log("twitter: follow " + path.substr(22));
        return json(200, R"({"id":2,"following":true})");
    }
    // Also reached by a known path called with the wrong method.
    return json(404, R"({"error":"Sorry, that page does not exist"})");
}
