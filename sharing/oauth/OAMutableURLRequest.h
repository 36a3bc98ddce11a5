#pragma once

#include "platform/core/HttpClient.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"
#include "sharing/oauth/OAConsumer.h"
#include "sharing/oauth/OARequestParameter.h"
#include "sharing/oauth/OASignatureProviding.h"
#include "sharing/oauth/OAToken.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An HTTP request that signs itself with OAuth 1.0 (RFC 5849): `prepare` works out the signature of the
// method, the address and every parameter under the consumer's and the token's secrets, and writes the
// "Authorization" header. Its nonce and timestamp are fixed when it is made, so a request is signed once and
// sent once; `prepare` has an effect the first time only.
//
//     auto request = RefPtr<OAMutableURLRequest>::make(api + "/1/statuses/update.json", consumer,
//     accessToken); request->setHTTPMethod("POST"); request->setParameters({{"status", "Hello"}});
//     OAAsynchronousDataFetcher::asynchronousFetcherWithRequest(request.get(), finished, failed)->start();
class OAMutableURLRequest : public Ref {
public:
    using Bytes = platform::HttpClient::Bytes;
    static constexpr double kTimeout = 10;
    // The boundary of the multipart bodies `attachFileWithParameterName` writes.
    static constexpr const char* kMultipartBoundary =
        "-----------------------------------0xCoCoaouTHeBouNDaRy";

    // No token signs without one, no provider with HMAC-SHA1; the nonce is a new UUID and the timestamp the
    // current second.
    OAMutableURLRequest(std::string url, OAConsumer consumer, std::optional<OAToken> token = std::nullopt,
                        std::string realm = {}, RefPtr<OASignatureProviding> signatureProvider = {});
    // The same with the nonce and timestamp given.
    OAMutableURLRequest(std::string url, OAConsumer consumer, std::optional<OAToken> token, std::string realm,
                        RefPtr<OASignatureProviding> signatureProvider, std::string nonce,
                        std::string timestamp);

    // ---- The HTTP request

    const std::string& URL() const { return _url; }
    void setURL(std::string url) { _url = std::move(url); }
    const std::string& HTTPMethod() const { return _method; }
    void setHTTPMethod(std::string method) { _method = std::move(method); }
    const Bytes& HTTPBody() const { return _body; }
    void setHTTPBody(Bytes body) { _body = std::move(body); }
    const platform::HttpClient::Headers& allHTTPHeaderFields() const { return _headers; }
    // The header's value, whatever the name's case.
    std::optional<std::string> valueForHTTPHeaderField(std::string_view name) const;
    // Replaces any header of that name, whatever its case.
    void setHTTPHeaderField(std::string_view name, std::string value);
    double timeoutInterval() const { return _timeout; }
    void setTimeoutInterval(double seconds) { _timeout = seconds; }

    // ---- Parameters

    // For "GET" and "DELETE" the URL's query, for any other method the body as a form.
    std::vector<OARequestParameter> parameters() const;
    // Writes the parameters, encoded and joined with "&", as the URL's query for "GET" and "DELETE", else as
    // a form body with its "Content-Type" and "Content-Length".
    void setParameters(const std::vector<OARequestParameter>& parameters);
    // Turns the body into a multipart form: the current parameters as fields, then the file.
    void attachFileWithParameterName(std::string_view name, std::string_view filename,
                                     std::string_view contentType, const Bytes& data);

    // ---- Signing

    const OAConsumer& consumer() const { return _consumer; }
    const OAToken& token() const { return _token; }
    const std::string& realm() const { return _realm; }
    OASignatureProviding* signatureProvider() const { return _signatureProvider.get(); }
    const std::string& nonce() const { return _nonce; }
    const std::string& timestamp() const { return _timestamp; }
    // Empty until `prepare`.
    const std::string& signature() const { return _signature; }
    bool didPrepare() const { return _didPrepare; }

    // An OAuth parameter of the login ("oauth_callback", "oauth_verifier"): signed and sent in the header.
    void setOAuthParameterName(std::string name, std::string value);
    const std::map<std::string, std::string>& extraOAuthParameters() const { return _extraOAuthParameters; }

    // Signs the request and sets its "Authorization" header; the first call only.
    void prepare();
    // What the signature signs: "METHOD&<encoded URL without query>&<encoded, sorted parameter pairs>".
    std::string signatureBaseString() const;

    // The request as the HTTP client sends it (prepare first), with the shared cookie jar.
    platform::HttpClient::Request httpRequest() const;

private:
    std::string _url;
    std::string _method = "GET";
    platform::HttpClient::Headers _headers;
    Bytes _body;
    double _timeout = kTimeout;

    OAConsumer _consumer;
    OAToken _token;
    std::string _realm;
    std::string _signature;
    RefPtr<OASignatureProviding> _signatureProvider;
    std::string _nonce;
    std::string _timestamp;
    std::map<std::string, std::string> _extraOAuthParameters;
    bool _didPrepare = false;
};
