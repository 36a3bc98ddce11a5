#pragma once

#include "platform/core/PngImage.h"
#include "sharing/screens/SHROAuthSharer.h"

#include <optional>
#include <string>
#include <vector>

class SHRFormControllerLargeTextField;
class SHRFormControllerLargeTextFieldDelegate;

// Shares to Twitter through its REST API, signed with OAuth 1.0 after a login in the browser: a status, an
// image (uploaded to the image host with the credentials delegated by OAuth echo, its link then tweeted),
// or the account's user information. The status is the item's text (a text share) or title with its tags;
// an address share adds the item's address (shortened when a shortener is configured), an image share the
// uploaded image's link as it is posted, once. The player edits it in the large text form, 140 characters
// at most, 25 of them kept for an image's link. The service's, image host's and shortener's addresses are
// the endpoints "twitter", "imagehost" and "shortener"; without "twitter" a share waits in the offline
// queue (see SHR) for a run that has it.
//
// Where the platform has a compose sheet for Twitter (see SHRComposeSheet; the desktop has none), a share
// goes to it instead (SHRiOSTwitter, or SHRiOS5Twitter for the older tweet sheet) unless the configuration's
// "forcePreIOS5TwitterAccess" keeps the REST path. With "twitterUseXAuth" the login is a form of user name
// and password instead of the browser, with a switch to follow the configured "twitterUsername".
class SHRTwitter : public SHROAuthSharer {
public:
    static constexpr const char* kUserInfoKey = "kSHRTwitterUserInfo";
    static constexpr const char* kImageBoundary = "0xKhTmLbOuNdArY";
    static constexpr std::size_t kMaxImageBytes = 700000;
    static constexpr std::size_t kMaxStatusLength = 140;
    static constexpr std::uint32_t kImageTextLength = 25;

    SHRTwitter();
    ~SHRTwitter() override;

    std::string sharerTitle() const override { return "Twitter"; }
    std::string sharerId() const override { return "SHRTwitter"; }
    bool canShareURL() const override { return true; }
    bool canShareText() const override { return true; }
    bool canShareImage() const override { return true; }
    bool canGetUserInfo() const override { return true; }
    // Where the service has an address, or a compose sheet posts.
    bool canShare() const override;
    bool shouldAutoShare() const override { return false; }
    std::optional<std::string> authorizationFormCaption() const override;

    bool xAuth() const { return _xAuth; }
    // Whether the platform has the older tweet sheet / the sheet for all services; never while the
    // configuration forces the REST path.
    bool twitterFrameworkAvailable() const;
    bool socialFrameworkAvailable() const;

    // A compose sheet's sharer where the platform has one, else the REST share.
    void share() override;
    // The compose sheet's sharer takes this share's quietness and delegate; the REST login is dropped.
    void setupiOSSharer(SHRSharer* sharer);
    // The status: false while the address is being shortened, which then shares.
    bool prepareItem();
    bool shortenURL();
    void shortenURLFinished(SHRRequest* request);
    bool isAuthorized() override;
    void promptAuthorization() override;
    void logout() override;
    // With a "twitterUsername" configured: user name, password and a switch to follow that account.
    std::vector<RefPtr<SHRFormFieldSettings>> authorizationFormFields() const override;
    void authorizationFormValidate(SHRFormController* form) override;
    void tokenAccessModifyRequest(OAMutableURLRequest* request) override;
    void tokenAccessTicket(const OAServiceTicket& ticket, const Bytes& data) override;
    using SHROAuthSharer::tokenAccessTicket;

    void show() override;
    void showTwitterForm();
    void sendForm(SHRFormControllerLargeTextField* form);
    bool validateItem() const override;
    bool validateItemAfterUserEdit() const;
    bool send() override;

    void sendStatus();
    void sendUserInfo();
    void sendImage();
    void followMe();
    void handleUnsuccessfulTicket(const Bytes& data);

    // ---- What the requests carry and what the replies say, on their own for tests

    // The JPEG of the image, re-encoded at falling quality (90, 80, ... 10) until under kMaxImageBytes + 1;
    // empty when it will not encode.
    static std::vector<std::uint8_t> jpegForUpload(const platform::PngImage& image, int* quality = nullptr);
    static Bytes imageUploadBody(const std::vector<std::uint8_t>& jpeg, const std::string& status);
    // The link between "<url>" and "</url>" (any case); nothing without both.
    static std::optional<std::string> uploadedImageURL(const std::string& reply);
    // The error text of a reply: its JSON "error", else the text after `"error":"`, else "Unknown Error".
    static std::string errorMessage(const std::string& reply);
    // User information: a JSON object, nulls made empty texts (in nested objects and arrays too).
    static std::optional<platform::PropertyValue::Dictionary> userInfo(const std::string& reply);

private:
    std::optional<std::string> status() const;
    void setStatus(const std::string& status);
    // The service's address joined with a path; empty without an endpoint.
    static std::string apiURL(const std::string& path);
    static bool hasAddress();
    // Posts `text` as the status: the item's, or an image share's with its link.
    void postStatus(const std::string& text);
    // Whether the reply refuses the login: a bad nonce or signature, or the code 401.
    static bool loginRefused(const Bytes& data);
    // Signs and sends; a request that gets no answer means the service cannot be reached.
    void fetch(OAMutableURLRequest* request,
               std::function<void(const OAServiceTicket&, const Bytes&)> finished);
    // An answer of the service's servers failing (5xx), which counts as the service not being reached.
    static bool serviceDown(const OAServiceTicket& ticket);

    bool _xAuth = false;
    bool _prepared = false;
    RefPtr<SHRFormControllerLargeTextFieldDelegate> _formDelegate;
};
