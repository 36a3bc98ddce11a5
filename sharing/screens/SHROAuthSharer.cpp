/*
 * Carries an OAuth login through its three steps and keeps the access token it yields.
 * `tokenRequest` fetches a request token, `tokenAuthorize` shows the service's page for it, and
 * `tokenAccess` trades the approved token for an access token; each later step is started by the
 * answer to the one before. The tokens, the verifier and the callback listener are shared state,
 * so a step relies on what the earlier ones left there. A stored token lets `restoreAccessToken`
 * do without all this, and a refresh enters at the last step.
 */
#include "sharing/screens/SHROAuthSharer.h"

#include "platform/core/Log.h"
#include "sharing/core/SHR.h"
#include "sharing/core/SHRHelpers.h"
#include "sharing/oauth/OAAsynchronousDataFetcher.h"
#include "sharing/oauth/OAMutableURLRequest.h"
#include "sharing/oauth/OAURLEncoding.h"
#include "sharing/screens/SHRActivityIndicator.h"
#include "sharing/screens/SHROAuthCallbackListener.h"

namespace {

std::string text(const SHROAuthSharer::Bytes& data) {
    return std::string(data.begin(), data.end());
}

void showActivity(const char* text) {
    if (SHRActivityIndicator* indicator = SHRActivityIndicator::currentIndicator())
        indicator->displayActivity(SHRLocalizedText(text));
}

void hideActivity() {
    if (SHRActivityIndicator* indicator = SHRActivityIndicator::currentIndicator())
        indicator->hide();
}

} // namespace

SHROAuthSharer::~SHROAuthSharer() = default;

// The listener's address wins because it carries the real port; the configured one is used when
// nothing is listening.
std::string SHROAuthSharer::authorizeCallbackURL() const {
    if (_callbackListener && _callbackListener->listening())
        return _callbackListener->callbackURL();
    return _authorizeCallbackURL;
}

bool SHROAuthSharer::restoreAccessToken() {
    _consumer = OAConsumer(_consumerKey, _secretKey);
    // A complete token in memory wins over the stored one. Key and secret count only as a pair,
    // while the session handle is optional.
    if (!_accessToken.key().empty() && !_accessToken.secret().empty())
        return true;
    const std::optional<std::string> key = getAuthValueForKey(kAccessKeyAccount);
    const std::optional<std::string> secret = getAuthValueForKey(kAccessSecretAccount);
    if (!key || !secret || key->empty() || secret->empty())
        return false;
    _accessToken = OAToken(*key, *secret);
    if (const std::optional<std::string> handle = getAuthValueForKey(kSessionHandleAccount))
        _accessToken.setSessionHandle(*handle);
    return true;
}

void SHROAuthSharer::storeAccessToken() {
    const std::pair<const char*, const std::string*> values[] = {
        {kAccessKeyAccount, &_accessToken.key()},
        {kAccessSecretAccount, &_accessToken.secret()},
        {kSessionHandleAccount, &_accessToken.sessionHandle()},
    };
    // Empty values are not written, so a token without a session handle stores just its key and
    // secret.
    for (const auto& [account, value] : values)
        if (!value->empty())
            SHR::setAuthValue(*value, account, sharerId());
}

void SHROAuthSharer::deleteStoredAccessToken() {
    for (const char* account : {kAccessKeyAccount, kAccessSecretAccount, kSessionHandleAccount})
        SHR::removeAuthValueForKey(account, sharerId());
}

void SHROAuthSharer::logout() {
    deleteStoredAccessToken();
    // Cleared in memory as well, or `restoreAccessToken` would still find a complete token and
    // report success.
    _accessToken = OAToken();
    if (!_authorizeURL.empty())
        deleteCookiesForURL(_authorizeURL);
}

void SHROAuthSharer::tokenRequest() {
    _consumer = OAConsumer(_consumerKey, _secretKey);
    _verifier.clear();
    showActivity("Connecting...");
    // The browser comes back to this machine: a listener for this login, whose port goes into the callback.
    _callbackListener = nullptr;
    if (!_authorizeCallbackURL.empty()) {
        auto listener = RefPtr<SHROAuthCallbackListener>::make(_authorizeCallbackURL);
        // A listener that could not bind is dropped, and `authorizeCallbackURL` falls back to the
        // configured address.
        if (listener->listening())
            _callbackListener = listener;
    }
    auto request = RefPtr<OAMutableURLRequest>::make(_requestURL, _consumer, std::nullopt, std::string(),
                                                     _signatureProvider);
    request->setHTTPMethod("POST");
    if (const std::string callback = authorizeCallbackURL(); !callback.empty())
        request->setOAuthParameterName("oauth_callback", callback);
    tokenRequestModifyRequest(request.get());
    // Both handlers hold the sharer, so it stays alive until the fetcher lets go of them.
    RefPtr<SHROAuthSharer> self(this);
    OAAsynchronousDataFetcher::asynchronousFetcherWithRequest(
        request.get(),
        [self](const OAServiceTicket& ticket, const Bytes& data) { self->tokenRequestTicket(ticket, data); },
        [self](const OAServiceTicket& ticket, const OAFetchError& error) {
            self->tokenRequestTicket(ticket, error);
        })
        ->start();
}

// A successful answer still needs a token key in its body; without one it ends in the same failure
// as a refused request.
void SHROAuthSharer::tokenRequestTicket(const OAServiceTicket& ticket, const Bytes& data) {
    hideActivity();
    if (ticket.didSucceed) {
        _requestToken = OAToken::withHTTPResponseBody(text(data));
        if (!_requestToken.key().empty()) {
            tokenAuthorize();
            return;
        }
        platform::Log::warning("sharing: %s answered the token request without a token",
                               sharerTitle().c_str());
    }
    sendDidFailWithError(SHR::error(
        SHRLocalizedFormat("There was a problem requesting authorization from %@", {sharerTitle()})));
}

void SHROAuthSharer::tokenRequestTicket(const OAServiceTicket&, const OAFetchError& error) {
    hideActivity();
    platform::Log::warning("sharing: the token request to %s failed: %s", sharerTitle().c_str(),
                           error.description.c_str());
    if (!quiet())
        showAlert(SHRLocalizedFormat("Request Error"),
                  error.description.empty() ? SHRLocalizedFormat("There was an error while sharing")
                                            : error.description,
                  SHRLocalizedFormat("Close"));
}

void SHROAuthSharer::tokenAuthorize() {
    // The token goes into the address encoded: a token with "/" or "+" would otherwise reach the service
    // as another one.
    const std::string url = _authorizeURL + "?oauth_token=" + URLEncodedString(_requestToken.key());
    SHROAuthView* page = SHROAuthView::viewWithURL(url, this, _callbackListener.get());
    SHR::currentHelper()->showViewController(page);
}

void SHROAuthSharer::tokenAuthorizeView(SHROAuthView*, bool success, const QueryParams& queryParams,
                                        const std::optional<SHRError>& error) {
    // Hiding the page may release the last outside reference, and the method still uses its
    // members afterwards.
    const RefPtr<SHROAuthSharer> self(this);
    SHR::currentHelper()->hideCurrentViewControllerAnimated(true);
    const auto token = queryParams.find("oauth_token");
    // A callback for another request token is not this login's.
    const bool ours = token == queryParams.end() || token->second == _requestToken.key();
    if (success && ours && !queryParams.count("oauth_problem")) {
        const auto verifier = queryParams.find("oauth_verifier");
        // Without a verifier the string is empty, and `tokenAccess` then leaves the parameter out.
        _verifier = verifier == queryParams.end() ? std::string() : verifier->second;
        tokenAccess();
        return;
    }
    if (!quiet())
        showAlert(SHRLocalizedFormat("Authorize Error"),
                  error && !error->localizedDescription.empty()
                      ? error->localizedDescription
                      : SHRLocalizedFormat("There was an error while authorizing"),
                  SHRLocalizedFormat("Close"));
    authDidFinish(false);
}

// Backing out is not an error, so no alert is shown; the login just ends as not done.
void SHROAuthSharer::tokenAuthorizeCancelledView(SHROAuthView*) {
    const RefPtr<SHROAuthSharer> self(this);
    SHR::currentHelper()->hideCurrentViewControllerAnimated(true);
    authDidFinish(false);
}

// Serves both the end of a login and a refresh. A login uses the request token and adds the
// verifier; a refresh uses the current access token, sends no verifier and shows no activity box.
void SHROAuthSharer::tokenAccess(bool refresh) {
    if (!refresh)
        showActivity("Authenticating...");
    _consumer = OAConsumer(_consumerKey, _secretKey);
    auto request = RefPtr<OAMutableURLRequest>::make(
        _accessURL, _consumer, refresh ? _accessToken : _requestToken, std::string(), _signatureProvider);
    request->setHTTPMethod("POST");
    if (!refresh && !_verifier.empty())
        request->setOAuthParameterName("oauth_verifier", _verifier);
    // The hook runs last, so it sees the parameters set above and can still change the request
    // before it starts.
    tokenAccessModifyRequest(request.get());
    RefPtr<SHROAuthSharer> self(this);
    OAAsynchronousDataFetcher::asynchronousFetcherWithRequest(
        request.get(),
        [self](const OAServiceTicket& ticket, const Bytes& data) { self->tokenAccessTicket(ticket, data); },
        [self](const OAServiceTicket& ticket, const OAFetchError& error) {
            self->tokenAccessTicket(ticket, error);
        })
        ->start();
}

void SHROAuthSharer::tokenAccessTicket(const OAServiceTicket& ticket, const Bytes& data) {
    hideActivity();
    // No further callback is expected once the access request is answered, so the sharer lets go
    // of its listener.
    _callbackListener = nullptr;
    bool success = ticket.didSucceed;
    if (success) {
        OAToken token = OAToken::withHTTPResponseBody(text(data));
        // The pair must be complete, which is the same rule `restoreAccessToken` applies to a
        // stored token.
        success = !token.key().empty() && !token.secret().empty();
        if (success) {
            // The token is set and stored before the pending action runs, so an action that needs
            // the login finds it in place.
            _accessToken = std::move(token);
            storeAccessToken();
            tryPendingAction();
        } else {
            platform::Log::warning("sharing: %s answered the access request without a token",
                                   sharerTitle().c_str());
        }
    }
    if (!success)
        sendDidFailWithError(
            SHR::error(SHRLocalizedFormat("There was a problem requesting access from %@", {sharerTitle()})));
    // Both outcomes arrive here: after a failure the share has already been told, then the login
    // is closed with the same result.
    authDidFinish(success);
}

void SHROAuthSharer::tokenAccessTicket(const OAServiceTicket&, const OAFetchError& error) {
    hideActivity();
    _callbackListener = nullptr;
    platform::Log::warning("sharing: the access request to %s failed: %s", sharerTitle().c_str(),
                           error.description.c_str());
    if (!quiet())
        showAlert(SHRLocalizedFormat("Access Error"),
                  error.description.empty() ? SHRLocalizedFormat("There was an error while sharing")
                                            : error.description,
                  SHRLocalizedFormat("Close"));
}

void SHROAuthSharer::refreshToken() {
    // Set before the request because a successful answer runs the pending action.
    setPendingAction(SHRPendingRefreshToken);
    tokenAccess(true);
}
