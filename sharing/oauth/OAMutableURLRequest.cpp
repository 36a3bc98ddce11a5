/*
 * Builds an HTTP request piece by piece and signs it with OAuth 1.0. The method decides whether
 * parameters live in the query or the body, so it has to be set before `setParameters`. `prepare`
 * signs the result of `signatureBaseString` with a key made of both secrets and puts the outcome
 * in the Authorization header; `httpRequest` then copies the finished state for the client.
 * Whatever the base string covers must be final before `prepare`, since a later change leaves the
 * old signature in place.
 */
#include "sharing/oauth/OAMutableURLRequest.h"

#include "platform/core/Uuid.h"
#include "sharing/oauth/OAHMAC_SHA1SignatureProvider.h"
#include "sharing/oauth/OAURLEncoding.h"

#include <algorithm>
#include <cassert>
#include <ctime>
#include <strings.h>
#include <utility>

namespace {

// The sizes are compared first because `strncasecmp` gets a single length, and a string view need
// not end in a null byte.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// The match is case-sensitive: "get" would count as a method that carries its parameters in the
// body.
bool parametersInQuery(std::string_view method) {
    return method == "GET" || method == "DELETE";
}

std::string_view queryOf(std::string_view url) {
    const std::size_t question = url.find('?');
    return question == std::string_view::npos ? std::string_view() : url.substr(question + 1);
}

void append(OAMutableURLRequest::Bytes& body, std::string_view text) {
    body.insert(body.end(), text.begin(), text.end());
}

} // namespace

OAMutableURLRequest::OAMutableURLRequest(std::string url, OAConsumer consumer, std::optional<OAToken> token,
                                         std::string realm, RefPtr<OASignatureProviding> signatureProvider)
    : OAMutableURLRequest(std::move(url), std::move(consumer), std::move(token), std::move(realm),
                          std::move(signatureProvider), platform::Uuid::generate(),
                          std::to_string(static_cast<long long>(std::time(nullptr)))) {}

// A missing token becomes an empty one, so the rest of the class tests for an empty key rather
// than an optional. Fixed nonce and timestamp make the signature repeatable.
OAMutableURLRequest::OAMutableURLRequest(std::string url, OAConsumer consumer, std::optional<OAToken> token,
                                         std::string realm, RefPtr<OASignatureProviding> signatureProvider,
                                         std::string nonce, std::string timestamp)
    : _url(std::move(url)), _consumer(std::move(consumer)), _token(token.value_or(OAToken())),
      _realm(std::move(realm)),
      _signatureProvider(signatureProvider
                             ? std::move(signatureProvider)
                             : RefPtr<OASignatureProviding>(RefPtr<OAHMAC_SHA1SignatureProvider>::make())),
      _nonce(std::move(nonce)), _timestamp(std::move(timestamp)) {}

std::optional<std::string> OAMutableURLRequest::valueForHTTPHeaderField(std::string_view name) const {
    for (const auto& [field, value] : _headers)
        if (equalsIgnoringCase(field, name))
            return value;
    return std::nullopt;
}

void OAMutableURLRequest::setHTTPHeaderField(std::string_view name, std::string value) {
    // Erasing before appending keeps one entry per name whatever its case, so "Content-type" and
    // "Content-Length" set here replace earlier spellings. The replaced header moves to the end of
    // the list.
    std::erase_if(_headers, [&](const auto& header) { return equalsIgnoringCase(header.first, name); });
    _headers.emplace_back(std::string(name), std::move(value));
}

std::vector<OARequestParameter> OAMutableURLRequest::parameters() const {
    if (parametersInQuery(_method))
        return OARequestParameter::parametersFromQuery(queryOf(_url));
    // The body's bytes are viewed as text without a copy; the parser builds its own decoded
    // strings from them.
    return OARequestParameter::parametersFromQuery(
        std::string_view(reinterpret_cast<const char*>(_body.data()), _body.size()));
}

void OAMutableURLRequest::setParameters(const std::vector<OARequestParameter>& parameters) {
    std::string joined;
    for (const OARequestParameter& parameter : parameters) {
        if (!joined.empty())
            joined += '&';
        joined += parameter.URLEncodedNameValuePair();
    }
    if (parametersInQuery(_method)) {
        // The old query is dropped whole, so the given parameters replace the earlier ones instead
        // of adding to them.
        _url = URLStringWithoutQuery(_url) + "?" + joined;
        return;
    }
    _body.assign(joined.begin(), joined.end());
    setHTTPHeaderField("Content-Length", std::to_string(_body.size()));
    // This also replaces a multipart type left from before, which makes `signatureBaseString`
    // count the body's fields again.
    setHTTPHeaderField("Content-Type", "application/x-www-form-urlencoded");
}

void OAMutableURLRequest::attachFileWithParameterName(std::string_view name, std::string_view filename,
                                                      std::string_view contentType, const Bytes& data) {
    // The fields are read while the body is still a form; once the multipart bytes replace it,
    // they can no longer be parsed as pairs. For "GET" and "DELETE" they come from the query,
    // which stays in the URL as well.
    const std::vector<OARequestParameter> fields = parameters();
    const std::string boundary = kMultipartBoundary;
    setHTTPHeaderField("Content-type", "multipart/form-data; boundary=" + boundary);
    Bytes body;
    for (const OARequestParameter& field : fields) {
        // Each part is a boundary line, its headers, an empty line and the content. The value goes
        // in unescaped, because a multipart body is not percent-decoded by the receiver as a form
        // is.
        append(body, "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" +
                         field.URLEncodedName() + "\"\r\n\r\n" + field.value() + "\r\n");
    }
    append(body, "--" + boundary + "\r\nContent-Disposition: form-data; name=\"");
    append(body, name);
    append(body, "\"; filename=\"");
    append(body, filename);
    append(body, "\"\r\nContent-Type: ");
    append(body, contentType);
    append(body, "\r\n\r\n");
    body.insert(body.end(), data.begin(), data.end());
    // The line break before the boundary ends the file's data and is not part of it; the two
    // dashes after the boundary mark the end of the whole body.
    append(body, "\r\n--" + boundary + "--");
    _body = std::move(body);
    setHTTPHeaderField("Content-Length", std::to_string(_body.size()));
}

void OAMutableURLRequest::setOAuthParameterName(std::string name, std::string value) {
    assert(!name.empty() && "parameterName && parameterValue");
    // Setting a name again overwrites its value, so a name is signed and sent once.
    _extraOAuthParameters[std::move(name)] = std::move(value);
}

std::string OAMutableURLRequest::signatureBaseString() const {
    // These are the same values `prepare` writes into the header, and the two lists have to stay
    // in step. The realm and the signature itself are left out, as OAuth 1.0 excludes both from
    // the signed text.
    std::vector<OARequestParameter> signed_ = {
        {"oauth_consumer_key", _consumer.key()},
        {"oauth_signature_method", _signatureProvider->name()},
        {"oauth_timestamp", _timestamp},
        {"oauth_nonce", _nonce},
        {"oauth_version", "1.0"},
    };
    // Skipped under the same condition as in `prepare`, so a request without a token neither signs
    // nor sends "oauth_token".
    if (!_token.key().empty())
        signed_.emplace_back("oauth_token", _token.key());
    for (const auto& [name, value] : _extraOAuthParameters)
        signed_.emplace_back(name, value);
    // The query is signed whatever the method, as the service reads it from the address it receives.
    for (OARequestParameter& parameter : OARequestParameter::parametersFromQuery(queryOf(_url)))
        signed_.push_back(std::move(parameter));
    const std::optional<std::string> contentType = valueForHTTPHeaderField("Content-Type");
    // "GET" and "DELETE" are left out because their parameters are the query, already added above;
    // adding them again would sign each twice. Multipart fields are not signed either. The prefix
    // test is needed as the header goes on with "; boundary=".
    if (!parametersInQuery(_method) &&
        !(contentType && startsWithIgnoringCase(*contentType, "multipart/form-data"))) {
        for (OARequestParameter& parameter : parameters())
            signed_.push_back(std::move(parameter));
    }

    // Sorted by encoded name, then encoded value: "a=2" before "a_b=1", and "a=2" before "a0=1" too, where a
    // sort of the joined pairs would put "=" after "0" and sign something else than the service checks.
    std::vector<std::pair<std::string, std::string>> encoded;
    encoded.reserve(signed_.size());
    // Parameters were decoded on reading and are encoded afresh here, so different spellings of
    // one value, "x+y" and "x%20y", both sign as "x%20y".
    for (const OARequestParameter& parameter : signed_)
        encoded.emplace_back(parameter.URLEncodedName(), parameter.URLEncodedValue());
    std::sort(encoded.begin(), encoded.end());
    std::string normalized;
    for (const auto& [name, value] : encoded) {
        if (!normalized.empty())
            normalized += '&';
        normalized += name + "=" + value;
    }
    // The joined pairs are encoded a second time as one piece: "b=x%20y" becomes "b%3Dx%2520y".
    // Only the two "&" between the three parts stay bare.
    return _method + "&" + URLEncodedString(URLStringWithoutQuery(_url)) + "&" + URLEncodedString(normalized);
}

void OAMutableURLRequest::prepare() {
    if (_didPrepare)
        return;
    _didPrepare = true;
    // The "&" stays even when the token has no secret, so the key is then the encoded consumer
    // secret followed by "&".
    const std::string key = URLEncodedString(_consumer.secret()) + "&" + URLEncodedString(_token.secret());
    _signature = _signatureProvider->signClearText(signatureBaseString(), key);

    std::string header = "OAuth realm=\"" + URLEncodedString(_realm) + "\", oauth_consumer_key=\"" +
                         URLEncodedString(_consumer.key()) + "\", ";
    if (!_token.key().empty())
        header += "oauth_token=\"" + URLEncodedString(_token.key()) + "\", ";
    // The signature is encoded because Base64 text, as HMAC-SHA1 signatures use, can hold "+", "/"
    // and "=".
    header += "oauth_signature_method=\"" + URLEncodedString(_signatureProvider->name()) +
              "\", oauth_signature=\"" + URLEncodedString(_signature) + "\", oauth_timestamp=\"" +
              _timestamp + "\", oauth_nonce=\"" + _nonce + "\", oauth_version=\"1.0\"";
    for (const auto& [name, value] : _extraOAuthParameters)
        header += ", " + URLEncodedString(name) + "=\"" + URLEncodedString(value) + "\"";
    setHTTPHeaderField("Authorization", std::move(header));
}

platform::HttpClient::Request OAMutableURLRequest::httpRequest() const {
    platform::HttpClient::Request request;
    request.method = _method;
    request.url = _url;
    // The transport counts the body itself.
    for (const auto& header : _headers)
        if (!equalsIgnoringCase(header.first, "Content-Length"))
            request.headers.push_back(header);
    request.body = _body;
    request.timeout = _timeout;
    request.cookies = platform::HttpClient::Cookies::Shared;
    return request;
}
