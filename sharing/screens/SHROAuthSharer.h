#pragma once

#include "platform/core/HttpClient.h"
#include "platform/core/RefPtr.h"
#include "sharing/oauth/OAConsumer.h"
#include "sharing/oauth/OAServiceTicket.h"
#include "sharing/oauth/OASignatureProviding.h"
#include "sharing/oauth/OAToken.h"
#include "sharing/screens/SHROAuthCallbackListener.h"
#include "sharing/screens/SHROAuthView.h"
#include "sharing/screens/SHRSharer.h"

#include <string>

class OAMutableURLRequest;

// The base of the sharers that log in with OAuth 1.0 in the browser: a request token, the player's
// authorisation on the service's page (SHROAuthView), then the access token, kept in the keychain under
// "SHR_AUTH_<sharerId>" ("accessKey", "accessSecret", "sessionHandle") until `logout`. The share that
// waited for the login resumes once the access token has come.
//
// The login carries the callback address (served on this machine) with the request token and the callback's
// verifier with the access token request, as services since OAuth 1.0a want them; a request without them
// is signed as before.
class SHROAuthSharer : public SHRSharer, public SHROAuthViewDelegate {
public:
    using Bytes = platform::HttpClient::Bytes;
    static constexpr const char* kAccessKeyAccount = "accessKey";
    static constexpr const char* kAccessSecretAccount = "accessSecret";
    static constexpr const char* kSessionHandleAccount = "sessionHandle";

    const std::string& consumerKey() const { return _consumerKey; }
    void setConsumerKey(std::string key) { _consumerKey = std::move(key); }
    const std::string& secretKey() const { return _secretKey; }
    void setSecretKey(std::string secret) { _secretKey = std::move(secret); }
    // The callback as the service is told it: with the listener's port while a login listens.
    std::string authorizeCallbackURL() const override;
    void setAuthorizeCallbackURL(std::string url) { _authorizeCallbackURL = std::move(url); }
    const std::string& authorizeURL() const { return _authorizeURL; }
    void setAuthorizeURL(std::string url) { _authorizeURL = std::move(url); }
    const std::string& accessURL() const { return _accessURL; }
    void setAccessURL(std::string url) { _accessURL = std::move(url); }
    const std::string& requestURL() const { return _requestURL; }
    void setRequestURL(std::string url) { _requestURL = std::move(url); }
    const OAConsumer& consumer() const { return _consumer; }
    const OAToken& requestToken() const { return _requestToken; }
    const OAToken& accessToken() const { return _accessToken; }
    // Null signs with HMAC-SHA1.
    OASignatureProviding* signatureProvider() const { return _signatureProvider.get(); }
    void setSignatureProvider(OASignatureProviding* provider) { _signatureProvider = provider; }

    bool isAuthorized() override { return restoreAccessToken(); }
    void promptAuthorization() override { tokenRequest(); }
    // Forgets the stored token and the cookies of the service's authorisation page.
    void logout() override;

    // Takes the consumer from the keys, then the access token held or stored; false without one.
    bool restoreAccessToken();
    void storeAccessToken();
    void deleteStoredAccessToken();

    // ---- The login

    void tokenRequest();
    // Called just before the token requests go; nothing here.
    virtual void tokenRequestModifyRequest(OAMutableURLRequest*) {}
    virtual void tokenAccessModifyRequest(OAMutableURLRequest*) {}
    void tokenRequestTicket(const OAServiceTicket& ticket, const Bytes& data);
    void tokenRequestTicket(const OAServiceTicket& ticket, const OAFetchError& error);
    void tokenAuthorize();
    void tokenAuthorizeView(SHROAuthView* view, bool success, const QueryParams& queryParams,
                            const std::optional<SHRError>& error) override;
    void tokenAuthorizeCancelledView(SHROAuthView* view) override;
    // The access token for the authorised request token, or a fresh one for the access token held.
    void tokenAccess(bool refresh = false);
    virtual void tokenAccessTicket(const OAServiceTicket& ticket, const Bytes& data);
    void tokenAccessTicket(const OAServiceTicket& ticket, const OAFetchError& error);
    // Renews the access token, then sends.
    void refreshToken();

    ~SHROAuthSharer() override;

private:
    std::string _consumerKey;
    std::string _secretKey;
    std::string _authorizeCallbackURL;
    std::string _authorizeURL;
    std::string _accessURL;
    std::string _requestURL;
    OAConsumer _consumer;
    OAToken _requestToken;
    OAToken _accessToken;
    RefPtr<OASignatureProviding> _signatureProvider;
    RefPtr<SHROAuthCallbackListener> _callbackListener;
    std::string _verifier;
};
