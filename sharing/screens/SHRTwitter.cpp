/*
 * Shares to Twitter through the platform's own sheet where there is one, else with signed requests
 * of its own. On that second way share() builds the status text, the base class sees to the login
 * and the form, and send() posts by the item's type; an image goes to an image host first and its
 * link is tweeted afterwards. The status and the follow wish live in the item's custom values,
 * where the form, the login and the send find them. Failed sends are sorted into an unreachable
 * service, which queues the share, a refused login, which asks for a new one, and plain failures.
 */
#include "sharing/screens/SHRTwitter.h"

#include "engine/core/text/VLUnicode.h"
#include "platform/core/Defaults.h"
#include "platform/core/JpegEncoder.h"
#include "platform/core/Log.h"
#include "platform/core/ServiceEndpoints.h"
#include "sharing/core/SHR.h"
#include "sharing/core/SHRConfiguration.h"
#include "sharing/core/SHRHelpers.h"
#include "sharing/core/SHRRequest.h"
#include "sharing/core/SHRXMLResponseParser.h"
#include "sharing/oauth/OAAsynchronousDataFetcher.h"
#include "sharing/oauth/OAJSONReader.h"
#include "sharing/oauth/OAMutableURLRequest.h"
#include "sharing/oauth/OAURLEncoding.h"
#include "sharing/screens/SHRActivityIndicator.h"
#include "sharing/screens/SHRComposeSheet.h"
#include "sharing/screens/SHRCustomFormControllerLargeTextField.h"
#include "sharing/screens/SHRFormController.h"
#include "sharing/screens/SHRFormFieldSettings.h"
#include "sharing/screens/SHRiOS5Twitter.h"
#include "sharing/screens/SHRiOSTwitter.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

constexpr const char* kStatusKey = "status";
constexpr const char* kFollowMeKey = "followMe";
constexpr const char* kVerifyCredentialsPath = "/1/account/verify_credentials.json";

std::string bodyText(const SHRTwitter::Bytes& data) {
    return std::string(data.begin(), data.end());
}

void append(SHRTwitter::Bytes& body, std::string_view text) {
    body.insert(body.end(), text.begin(), text.end());
}

// The characters go through unsigned char because tolower() is undefined for negative values. The
// length stays the same, so a position found in the lowered copy also fits the original text.
std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Nulls become empty texts everywhere, in arrays too: a stored value cannot hold a null.
void emptyNulls(platform::PropertyValue& value) {
    if (value.isNull())
        value = "";
    else if (platform::PropertyValue::Array* array = value.array())
        for (platform::PropertyValue& item : *array)
            emptyNulls(item);
    else if (platform::PropertyValue::Dictionary* dictionary = value.dictionary())
        for (auto& [key, item] : *dictionary)
            emptyNulls(item);
}

// Counts code points, not bytes: "é" takes two bytes in UTF-8 but counts as one.
std::size_t characterCount(const std::string& text) {
    return vlUTF8ToUTF32(text).size();
}

// The large text form's answers go back to the sharer, held weakly: the form must not keep it alive.
class TwitterFormDelegate : public SHRFormControllerLargeTextFieldDelegate {
public:
    explicit TwitterFormDelegate(SHRTwitter* sharer) : _sharer(sharer) {}
    std::string sharerTitle() const override { return "Twitter"; }
    void sendForm(SHRFormControllerLargeTextField* form) override {
        if (SHRTwitter* sharer = _sharer.get())
            sharer->sendForm(form);
    }
    void sendDidCancel() override {
        if (SHRTwitter* sharer = _sharer.get())
            sharer->sendDidCancel();
    }

private:
    WeakRef<SHRTwitter> _sharer;
};

} // namespace

// Without an address for the service the three OAuth URLs are empty; share() checks hasAddress()
// before it goes on to a login. `_xAuth` picks the login: name and password typed into our form,
// or the token request.
SHRTwitter::SHRTwitter() {
    setConsumerKey(SHRConfiguration::setting("twitterConsumerKey").toString());
    setSecretKey(SHRConfiguration::setting("twitterSecret").toString());
    setAuthorizeCallbackURL(SHRConfiguration::setting("twitterCallbackUrl").toString());
    _xAuth = SHRConfiguration::setting("twitterUseXAuth").toBool();
    setAuthorizeURL(apiURL("/oauth/authorize"));
    setRequestURL(apiURL("/oauth/request_token"));
    setAccessURL(apiURL("/oauth/access_token"));
}

SHRTwitter::~SHRTwitter() = default;

std::string SHRTwitter::apiURL(const std::string& path) {
    return platform::ServiceEndpoints::url(platform::ServiceEndpoints::kTwitter, path).value_or("");
}

bool SHRTwitter::hasAddress() {
    return platform::ServiceEndpoints::url(platform::ServiceEndpoints::kTwitter).has_value();
}

// One of three ways is enough: either of the platform's sheets, or an address to post to
// ourselves.
bool SHRTwitter::canShare() const {
    return socialFrameworkAvailable() || twitterFrameworkAvailable() || hasAddress();
}

// The setting switches off this sheet and the one below together, which leaves share() with our
// own requests.
bool SHRTwitter::twitterFrameworkAvailable() const {
    return !SHRConfiguration::setting("forcePreIOS5TwitterAccess").toBool() &&
           SHRComposeSheet::available(SHRComposeSheet::Kind::Tweet);
}

bool SHRTwitter::socialFrameworkAvailable() const {
    return !SHRConfiguration::setting("forcePreIOS5TwitterAccess").toBool() &&
           SHRComposeSheet::available(SHRComposeSheet::Kind::Service);
}

std::optional<std::string> SHRTwitter::authorizationFormCaption() const {
    return SHRLocalizedFormat("Create a free account at %@", {"twitter.com"});
}

std::optional<std::string> SHRTwitter::status() const {
    return item()->customValueForKey(kStatusKey);
}

void SHRTwitter::setStatus(const std::string& status) {
    item()->setCustomValue(status, kStatusKey);
}

// ---- Sharing

void SHRTwitter::share() {
    // The platform's sheet posts by itself: no address or login of ours is needed.
    if (socialFrameworkAvailable()) {
        setupiOSSharer(SHRSharer::shareItem<SHRiOSTwitter>(item()));
        return;
    }
    if (twitterFrameworkAvailable()) {
        // Tried second: where both sheets are available the share has already gone to the other
        // one.
        setupiOSSharer(SHRSharer::shareItem<SHRiOS5Twitter>(item()));
        return;
    }
    // Once a share: a share resumed after the login has its status already, tags and address included.
    const bool prepared = std::exchange(_prepared, true);
    if (!hasAddress()) {
        // No address for the service (the game's default): neither a login nor a post can be made now, so
        // the share waits in the offline queue, as one made offline does, with the status the form would
        // have started with; a run that has the address sends it once logged in.
        if (!prepared)
            prepareItem();
        sendDidFailToReachService("no address (WAKELOOP_TWITTER_URL)");
        return;
    }
    // False from prepareItem() means the address is still being shortened. Nothing more happens
    // here then; shortenURLFinished() goes on with the share when the reply is in.
    if (prepared || prepareItem())
        SHRSharer::share();
}

// The sheet's sharer takes over the quiet flag and the delegate, so its outcome is told to the
// same listener. Our own stored login is dropped, as the sheet does not use it.
void SHRTwitter::setupiOSSharer(SHRSharer* sharer) {
    sharer->setQuiet(quiet());
    sharer->setShareDelegate(shareDelegate());
    logout();
}

bool SHRTwitter::prepareItem() {
    // shortenURL() has to run before the status is read, because without a request it sets the
    // status itself, address included. With a request under way there is no status from it yet,
    // and the title stands in until the link is appended.
    SHRItem* shared = item();
    // Only an address share tweets its address: an image share's status is its title, the uploaded
    // image's link joined to it as it is posted.
    const bool ready = shared->shareType() == SHRItem::SHRShareTypeURL ? shortenURL() : true;
    // Title "Hi" with the tag text "#fun" becomes "Hi #fun". An address share sent with its long
    // address reads "Hi <address> #fun", one with a shortened address "Hi #fun <link>", since that
    // link arrives after the tags were added.
    std::string status = this->status().value_or(
        shared->shareType() == SHRItem::SHRShareTypeText ? shared->text() : shared->title());
    const std::string tags = SHRiOSTwitter::hashtags(*this);
    if (!tags.empty())
        status += " " + tags;
    setStatus(status);
    return ready;
}

// Returns true when the status is complete with the long address, false when a request was started
// and shortenURLFinished() will complete it.
bool SHRTwitter::shortenURL() {
    const std::string login = SHRConfiguration::setting("bitLyLogin").toString();
    const std::string key = SHRConfiguration::setting("bitLyKey").toString();
    const std::optional<std::string> shortener = platform::ServiceEndpoints::url(
        platform::ServiceEndpoints::kShortener,
        "/v3/shorten?login=" + URLEncodedString(login) + "&apikey=" + URLEncodedString(key) +
            "&longUrl=" + SHREscapedURLString(item()->URL()) + "&format=txt");
    // A share that cannot be posted now (no address for the service) waits with the long address.
    if (!login.empty() && !key.empty() && shortener && hasAddress() && SHR::connected()) {
        if (!quiet())
            if (SHRActivityIndicator* indicator = SHRActivityIndicator::currentIndicator())
                indicator->displayActivity(SHRLocalizedText("Shortening URL..."));
        // The callback holds a counted reference, so the sharer is still there when the reply
        // arrives, even if its caller has let go of it.
        RefPtr<SHRTwitter> self(this);
        auto request = RefPtr<SHRRequest>::make(*shortener, std::nullopt,
                                                [self](SHRRequest* done) { self->shortenURLFinished(done); });
        setRequest(request.get());
        request->start();
        return false;
    }
    const SHRItem* shared = item();
    // An item without a title falls back to its text, so the address does not stand alone when
    // there is something to say about it.
    setStatus((shared->title().empty() ? shared->text() : shared->title()) + " " +
              URLDecodedString(shared->URL()));
    return true;
}

// Ends the wait that shortenURL() began. Success or not, the status gets an address and the share
// goes on: a failed shortening costs the short link, not the share.
void SHRTwitter::shortenURLFinished(SHRRequest* request) {
    if (SHRActivityIndicator* indicator = SHRActivityIndicator::currentIndicator())
        indicator->hide();
    std::string result = request->getResult();
    // A plain text reply can end in a line break, which would otherwise go into the tweet and
    // defeat the comparison below.
    std::erase_if(result, [](char c) { return c == '\n' || c == '\r'; });
    const std::string longURL = URLDecodedString(item()->URL());
    // The shortener declines to shorten one of its own links; the address we sent is then short
    // enough to be used as it is.
    if (request->success() && result == "ALREADY_A_BITLY_LINK")
        result = longURL;
    const bool isURL = result.starts_with("https://") || result.starts_with("http://");
    // An error can also come as text in a successful reply, so the result must look like one
    // single address: "RATE LIMIT" has no scheme and falls to the long address.
    if (request->success() && isURL && result.find(' ') == std::string::npos) {
        setStatus(status().value_or("") + " " + result);
    } else {
        if (!quiet())
            showAlert(SHRLocalizedFormat("Shorten URL Error"),
                      SHRLocalizedFormat("We could not shorten the URL."), SHRLocalizedFormat("Continue"));
        setStatus(status().value_or("") + " " + longURL);
    }
    // The base's share() and not our own: the item is prepared by now, and what is left is the
    // login and the form or the send.
    SHRSharer::share();
}

// ---- Logging in

bool SHRTwitter::isAuthorized() {
    if (twitterFrameworkAvailable()) {
        logout();
        return false;
    }
    return restoreAccessToken();
}

void SHRTwitter::promptAuthorization() {
    if (twitterFrameworkAvailable())
        return;
    // xAuth trades a name and password typed into our form for an access token, while plain OAuth
    // first needs a request token.
    if (_xAuth)
        authorizationFormShow();
    else
        tokenRequest();
}

void SHRTwitter::logout() {
    // The stored user info belongs to the account being logged out, so it goes along with the
    // token.
    platform::Defaults::standard().remove(kUserInfoKey);
    SHROAuthSharer::logout();
}

// The follow switch is offered when the settings name an account to follow, and starts switched on
// ("1"). Without such an account the base's name and password fields are enough.
std::vector<RefPtr<SHRFormFieldSettings>> SHRTwitter::authorizationFormFields() const {
    const std::string user = SHRConfiguration::setting("twitterUsername").toString();
    if (user.empty())
        return SHROAuthSharer::authorizationFormFields();
    return {SHRFormFieldSettings::label(SHRLocalizedFormat("Username"), "username",
                                        SHRFormFieldSettings::Username, ""),
            SHRFormFieldSettings::label(SHRLocalizedFormat("Password"), "password",
                                        SHRFormFieldSettings::Password, ""),
            SHRFormFieldSettings::label(SHRLocalizedFormat("Follow %@", {user}), kFollowMeKey,
                                        SHRFormFieldSettings::Switch, "1")};
}

void SHRTwitter::authorizationFormValidate(SHRFormController* form) {
    // Must come before tokenAccess(): the request takes the name and password from the pending
    // form, and the reply's handler closes that same form.
    setPendingForm(form);
    tokenAccess();
}

// The login form's values, which are never stored: the access token stands for them once it has come.
void SHRTwitter::tokenAccessModifyRequest(OAMutableURLRequest* request) {
    if (!_xAuth)
        return;
    // With no pending form the map stays empty and operator[] gives empty texts, so the request
    // still goes out and the refusal is left to the service.
    std::map<std::string, std::string> values;
    if (SHRFormController* form = pendingForm())
        values = form->formValues();
    request->setParameters({{"x_auth_username", values["username"]},
                            {"x_auth_password", values["password"]},
                            {"x_auth_mode", "client_auth"}});
}

// With xAuth a refusal ends here, with the reply's text as the error. A success moves the follow
// wish from the form to the item and closes the form before the base class deals with the token.
void SHRTwitter::tokenAccessTicket(const OAServiceTicket& ticket, const Bytes& data) {
    if (_xAuth) {
        if (!ticket.didSucceed) {
            // The form stays up for another try.
            if (SHRActivityIndicator* indicator = SHRActivityIndicator::currentIndicator())
                indicator->hide();
            sendDidFailWithError(SHR::error(bodyText(data)));
            return;
        }
        // The counted reference keeps the form alive through close(). Its values are read first,
        // while it is still up.
        if (const RefPtr<SHRFormController> form = pendingForm()) {
            const std::map<std::string, std::string> values = form->formValues();
            const auto follow = values.find(kFollowMeKey);
            // A form without the follow switch clears the key, so a wish left from an earlier
            // login does not make send() follow anyone.
            item()->setCustomValue(follow == values.end() ? std::nullopt : std::optional(follow->second),
                                   kFollowMeKey);
            form->close();
        }
    }
    SHROAuthSharer::tokenAccessTicket(ticket, data);
}

// ---- The form

void SHRTwitter::show() {
    const int type = item()->shareType();
    if (type == SHRItem::SHRShareTypeURL || type == SHRItem::SHRShareTypeText ||
        type == SHRItem::SHRShareTypeImage) {
        showTwitterForm();
    } else if (type == SHRItem::SHRShareTypeUserInfo) {
        // User info has nothing to edit, so it skips the form and is fetched at once, without
        // alerts.
        setQuiet(true);
        tryToSend();
    }
}

void SHRTwitter::showTwitterForm() {
    // Made once and kept by the sharer, since it serves each form shown later as well. It points
    // back weakly, so the two do not keep each other alive.
    if (!_formDelegate)
        _formDelegate = RefPtr<TwitterFormDelegate>::make(this);
    SHRFormControllerLargeTextField* form =
        SHRCustomFormControllerLargeTextField::formWithDelegate(_formDelegate.get());
    if (!form) {
        sendDidFailWithError(SHR::error());
        return;
    }
    form->setText(status().value_or(""));
    form->setMaxTextLength(kMaxStatusLength);
    form->setHasImage(item()->imageData().has_value());
    form->setImageTextLength(kImageTextLength);
    // The sharer is the navigation controller, so the form is pushed first and the helper then
    // shows the sharer with the form in it.
    pushViewController(form);
    SHR::currentHelper()->showViewController(this);
}

void SHRTwitter::sendForm(SHRFormControllerLargeTextField* form) {
    // The edited text has to be stored before tryToSend(), which leads to a check and a post of
    // the item's status, not of the form's text.
    setStatus(form->text());
    tryToSend();
}

// An empty status passes, a missing one does not: it means prepareItem() has not run for this
// item. User info posts no text and needs none.
bool SHRTwitter::validateItem() const {
    if (item()->shareType() == SHRItem::SHRShareTypeUserInfo)
        return true;
    return status().has_value();
}

// The limit is in characters, as a person typing counts them, and a text of exactly
// `kMaxStatusLength` still passes.
bool SHRTwitter::validateItemAfterUserEdit() const {
    return validateItem() && characterCount(status().value_or("")) <= kMaxStatusLength;
}

// Checks, announces the start, then posts by type; a text and an address share both go out as a
// plain status. An item that fails the check returns false before the start is announced, so
// listeners do not wait for an end.
bool SHRTwitter::send() {
    if (_xAuth && item()->customBoolForSwitchKey(kFollowMeKey))
        followMe();
    if (!validateItemAfterUserEdit())
        return false;
    // Told first: a send can also fail at once, and its failure must not come before its start.
    sendDidStart();
    const int type = item()->shareType();
    if (type == SHRItem::SHRShareTypeUserInfo)
        sendUserInfo();
    else if (type == SHRItem::SHRShareTypeImage)
        sendImage();
    else
        sendStatus();
    return true;
}

// ---- Sending

void SHRTwitter::fetch(OAMutableURLRequest* request,
                       std::function<void(const OAServiceTicket&, const Bytes&)> finished) {
    // The error callback keeps the sharer alive until the request is over. It covers requests that
    // got no answer, and these queue the share; a reply that refuses goes to `finished`, which
    // must look at the ticket.
    RefPtr<SHRTwitter> self(this);
    OAAsynchronousDataFetcher::asynchronousFetcherWithRequest(
        request, std::move(finished),
        [self](const OAServiceTicket&, const OAFetchError& error) {
            self->sendDidFailToReachService(error.description);
        })
        ->start();
}

bool SHRTwitter::serviceDown(const OAServiceTicket& ticket) {
    // A 5xx status is trouble on the service's side, so 503 is worth another try later while 403
    // is not. True also means that the response is there, which callers rely on when they read its
    // status.
    return ticket.response && ticket.response->status >= 500;
}

void SHRTwitter::sendStatus() {
    postStatus(status().value_or(""));
}

// Takes the text as an argument because an image post adds its link without changing the item's
// status.
void SHRTwitter::postStatus(const std::string& text) {
    auto request = RefPtr<OAMutableURLRequest>::make(apiURL("/1/statuses/update.json"), consumer(),
                                                     accessToken(), std::string(), signatureProvider());
    request->setHTTPMethod("POST");
    request->setParameters({{"status", text}});
    RefPtr<SHRTwitter> self(this);
    // A service that is down is tested before the reply is read as a refusal: the share then waits
    // in the queue instead of failing.
    fetch(request.get(), [self](const OAServiceTicket& ticket, const Bytes& data) {
        if (ticket.didSucceed)
            self->sendDidFinish();
        else if (serviceDown(ticket))
            self->sendDidFailToReachService("HTTP " + std::to_string(ticket.response->status));
        else
            self->handleUnsuccessfulTicket(data);
    });
}

void SHRTwitter::sendUserInfo() {
    auto request = RefPtr<OAMutableURLRequest>::make(apiURL(kVerifyCredentialsPath), consumer(),
                                                     accessToken(), std::string(), signatureProvider());
    RefPtr<SHRTwitter> self(this);
    fetch(request.get(), [self](const OAServiceTicket& ticket, const Bytes& data) {
        if (!ticket.didSucceed) {
            self->handleUnsuccessfulTicket(data);
            return;
        }
        // A reply can succeed and still not be a JSON dictionary; nothing is stored then, and what
        // was stored before stays.
        std::optional<platform::PropertyValue::Dictionary> info = userInfo(bodyText(data));
        if (!info) {
            self->sendDidFailWithError(
                SHR::error(SHRLocalizedText("Twitter sent user information that cannot be read.")));
            return;
        }
        // Stored before the finish is told, so a listener can read the user info as soon as it
        // hears of it.
        platform::Defaults::standard().set(kUserInfoKey, std::move(*info));
        self->sendDidFinish();
    });
}

// Uploads the picture to the image host, then tweets the status with the link from its reply. The
// host never gets our secrets: it receives a signed header for the service's credentials check and
// makes that call itself to learn whose picture it is.
void SHRTwitter::sendImage() {
    const std::optional<std::string> host =
        platform::ServiceEndpoints::url(platform::ServiceEndpoints::kImageHost, "/api/2/upload.xml");
    const std::optional<std::string> api =
        platform::ServiceEndpoints::url(platform::ServiceEndpoints::kTwitter);
    // Both addresses are needed before any work starts, one for the upload and one for the
    // credentials check and the tweet.
    if (!host || !api) {
        sendDidFailToReachService(SHRLocalizedText("The image host cannot be reached from this game."));
        return;
    }
    std::vector<std::uint8_t> jpeg;
    if (item()->imageData())
        jpeg = jpegForUpload(*item()->imageData());
    // Empty covers an item without image data as well as a failed encoding. Neither is a matter of
    // reaching the service, so the share fails and is not queued.
    if (jpeg.empty()) {
        sendDidFailWithError(SHR::error(SHRLocalizedText("The image could not be prepared for Twitter.")));
        return;
    }
    // The realm is the service's root: scheme, host and "/".
    const std::size_t authority = api->find("://");
    // In an https address "://" is at 5, so the search starts at 8, past the scheme's own slashes.
    // An address without a path gives npos, and substr() then keeps all of it.
    const std::size_t pathStart = api->find('/', authority == std::string::npos ? 0 : authority + 3);
    const std::string realm = api->substr(0, pathStart) + "/";
    const std::string verifyURL = apiURL(kVerifyCredentialsPath);
    auto verify =
        RefPtr<OAMutableURLRequest>::make(verifyURL, consumer(), accessToken(), realm, signatureProvider());
    // This request is prepared but not sent: preparing signs it, and its Authorization header is
    // copied into the upload below. The signature covers the URL, so the upload must name exactly
    // the same `verifyURL`.
    verify->prepare();

    auto upload =
        RefPtr<OAMutableURLRequest>::make(*host, consumer(), accessToken(), realm, signatureProvider());
    upload->setHTTPMethod("POST");
    upload->setHTTPHeaderField("X-Auth-Service-Provider", verifyURL);
    upload->setHTTPHeaderField("X-Verify-Credentials-Authorization",
                               verify->valueForHTTPHeaderField("Authorization").value_or(""));
    upload->setHTTPHeaderField("Content-Type",
                               std::string("multipart/form-data; boundary=") + kImageBoundary);
    upload->setHTTPBody(imageUploadBody(jpeg, status().value_or("")));
    RefPtr<SHRTwitter> self(this);
    fetch(upload.get(), [self](const OAServiceTicket& ticket, const Bytes& data) {
        if (!ticket.didSucceed) {
            if (serviceDown(ticket))
                self->sendDidFailToReachService("HTTP " + std::to_string(ticket.response->status));
            // The host checks the delegated login with the service, and refuses it once the service no
            // longer knows the stored token. Failing as for any other refusal would keep that token, so
            // every later image share (the title menu's only kind) would fail the same way and a queued
            // one would be dropped for good: that refusal asks for a new login, as the service's own does.
            else if (loginRefused(data))
                self->handleUnsuccessfulTicket(data);
            else
                self->sendDidFailWithError(std::nullopt);
            return;
        }
        // The link goes with this post only, never into the item's status: a post that waits in the queue
        // or for a new login is sent again from the upload on, with a new link that must not join the first.
        if (const std::optional<std::string> link = uploadedImageURL(bodyText(data)))
            self->postStatus(self->status().value_or("") + " " + *link);
        else
            self->handleUnsuccessfulTicket(data);
    });
}

void SHRTwitter::followMe() {
    // Cleared before the request goes out, so a send repeated after a new login does not follow
    // again.
    item()->setCustomValue(std::nullopt, kFollowMeKey);
    const std::string user = SHRConfiguration::setting("twitterUsername").toString();
    auto request =
        RefPtr<OAMutableURLRequest>::make(apiURL("/1/friendships/create/" + URLEncodedString(user) + ".json"),
                                          consumer(), accessToken(), std::string(), signatureProvider());
    request->setHTTPMethod("POST");
    // No callbacks: whether the follow worked is not reported and does not hold up or fail the
    // share.
    OAAsynchronousDataFetcher::asynchronousFetcherWithRequest(request.get(), nullptr, nullptr)->start();
}

namespace {

bool nonceOrSignatureRefused(const std::string& message) {
    return message == "Invalid / used nonce" || message == "Could not authenticate with OAuth.";
}

bool codeIs401(const SHRTwitter::Bytes& data) {
    // The reply is read as XML here, for refusals that carry their code in a "code" element
    // instead of a JSON error.
    return SHRXMLResponseParser::getValueForElement("code", data) == platform::PropertyValue("401");
}

} // namespace

bool SHRTwitter::loginRefused(const Bytes& data) {
    return nonceOrSignatureRefused(errorMessage(bodyText(data))) || codeIs401(data);
}

void SHRTwitter::handleUnsuccessfulTicket(const Bytes& data) {
    // Reporting a failure can make the delegate let go of the sharer, so it holds on to itself
    // until the method ends.
    const RefPtr<SHRTwitter> self(this);
    const std::string message = errorMessage(bodyText(data));
    if (nonceOrSignatureRefused(message)) {
        shouldReloginWithPendingAction(SHRPendingSend);
    } else if (codeIs401(data)) {
        // The pending action is the send and not the share, so after the new login the status goes
        // out as edited, without the form coming up again.
        shouldReloginWithPendingAction(SHRPendingSend);
        return;
    }
    sendDidFailWithError(SHRError{"Twitter", 2, message});
}

// ---- Requests and replies

std::vector<std::uint8_t> SHRTwitter::jpegForUpload(const platform::PngImage& image, int* quality) {
    int level = 90;
    std::vector<std::uint8_t> jpeg = platform::JpegEncoder::encode(image, level);
    // Steps down from 90 by tens until the picture fits: if 90 and 80 are too big and 70 fits, 70
    // is returned. At 10 it stops, and that result is returned whatever its size. An empty
    // encoding ends the loop at once.
    while (!jpeg.empty() && jpeg.size() > kMaxImageBytes && level > 10) {
        level -= 10;
        jpeg = platform::JpegEncoder::encode(image, level);
    }
    if (quality)
        *quality = level;
    return jpeg;
}

SHRTwitter::Bytes SHRTwitter::imageUploadBody(const std::vector<std::uint8_t>& jpeg,
                                              const std::string& status) {
    const std::string boundary = kImageBoundary;
    Bytes body;
    append(body, "--" + boundary + "\r\n");
    append(body, "Content-Disposition: form-data; name=\"media\"; filename=\"upload.jpg\"\r\n");
    append(body, "Content-Type: image/jpg\r\n\r\n");
    body.insert(body.end(), jpeg.begin(), jpeg.end());
    // The line break before the boundary belongs to the delimiter, not to the picture. Without it
    // the boundary would not be recognised and the message part would be taken for image data.
    append(body, "\r\n--" + boundary + "\r\n");
    append(body, "Content-Disposition: form-data; name=\"message\"\r\n\r\n");
    append(body, status);
    // The two extra dashes after the boundary mark the end of the whole body.
    append(body, "\r\n--" + boundary + "--\r\n");
    return body;
}

std::optional<std::string> SHRTwitter::uploadedImageURL(const std::string& reply) {
    const std::string lower = lowercased(reply);
    // Searched in the lowered copy, cut from the original, because the path of a link can depend
    // on its case. In "<rsp><URL>abc</URL>" `open` is 5 and `close` 13, so three characters from
    // 10 on are taken: "abc".
    const std::size_t open = lower.find("<url>");
    if (open == std::string::npos)
        return std::nullopt;
    const std::size_t close = lower.find("</url>", open + 5);
    if (close == std::string::npos)
        return std::nullopt;
    return reply.substr(open + 5, close - open - 5);
}

std::string SHRTwitter::errorMessage(const std::string& reply) {
    if (const std::optional<platform::PropertyValue> json = OAJSONReader::read(reply))
        if (const std::string* error = (*json)["error"].string())
            return *error;
    // A second try for replies the JSON reader does not accept or that hold no error text at the
    // top: the text between this marker and the next quote is taken. With neither found, the fixed
    // text below is the answer.
    const std::string marker = "\"error\":\"";
    const std::size_t at = reply.find(marker);
    if (at != std::string::npos) {
        const std::size_t end = reply.find('"', at + marker.size());
        if (end != std::string::npos)
            return reply.substr(at + marker.size(), end - at - marker.size());
    }
    return "Unknown Error";
}

std::optional<platform::PropertyValue::Dictionary> SHRTwitter::userInfo(const std::string& reply) {
    std::optional<platform::PropertyValue> json = OAJSONReader::read(reply);
    if (!json || !json->dictionary())
        return std::nullopt;
    // Has to happen before the dictionary is handed on for storing: {"name": null, "id": 5}
    // becomes an empty name and 5. The top value was checked to be a dictionary, so it stays one.
    emptyNulls(*json);
    return std::move(*json->dictionary());
}
