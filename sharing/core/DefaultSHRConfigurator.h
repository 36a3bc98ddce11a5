#pragma once

#include "platform/core/PropertyValue.h"
#include "platform/core/Ref.h"

#include <string>
#include <string_view>
#include <vector>

// Every tunable value of the sharing kit, one virtual operation per setting with the kit's default, so that
// an application overrides a value by overriding its operation. Values are property values: texts, numbers
// (booleans and integers as such), arrays, nothing (null) where a setting has no value; colours are texts
// "#RRGGBBAA" and classes their names.
//
// `value` reaches a setting by its name, as SHRConfiguration::configurationValue asks for it; the settings
// that take an argument end in a colon ("barTintForView:") and take a view controller's class name or, for
// "defaultFavoriteSharersForMimeType:", a MIME type (null for none).
class DefaultSHRConfigurator : public Ref {
public:
    using Value = platform::PropertyValue;

    // The setting of that name with the argument; null for a name no operation answers.
    Value value(std::string_view name, const Value& argument = {}) const;
    // Whether an operation answers the name.
    static bool answers(std::string_view name);
    // Every setting's name, in the order of the operations.
    static std::vector<std::string> settingNames();
    // Whether the setting is a credential, which reports show by its length only.
    static bool isSecret(std::string_view name);

    virtual Value appName() const { return "My App Name"; }
    virtual Value appURL() const { return "https://example.com/app"; }
    // Not defined by the kit: nothing.
    virtual Value appShareImageURL() const { return {}; }
    virtual Value vkontakteAppId() const { return ""; }
    virtual Value facebookAppId() const { return ""; }
    virtual Value facebookLocalAppId() const { return ""; }
    virtual Value facebookWritePermissions() const { return Value::Array{"publish_actions"}; }
    virtual Value facebookReadPermissions() const { return {}; }
    virtual Value forcePreIOS6FacebookPosting() const { return false; }
    virtual Value googlePlusClientId() const { return ""; }
    virtual Value readItLaterKey() const { return ""; }
    virtual Value diigoKey() const { return ""; }
    virtual Value forcePreIOS5TwitterAccess() const { return false; }
    virtual Value twitterConsumerKey() const { return ""; }
    virtual Value twitterSecret() const { return ""; }
    virtual Value twitterCallbackUrl() const { return ""; }
    virtual Value twitterUseXAuth() const { return 0; }
    virtual Value twitterUsername() const { return ""; }
    virtual Value evernoteHost() const { return ""; }
    virtual Value evernoteConsumerKey() const { return ""; }
    virtual Value evernoteSecret() const { return ""; }
    virtual Value flickrConsumerKey() const { return ""; }
    virtual Value flickrSecretKey() const { return ""; }
    virtual Value flickrCallbackUrl() const { return "app://flickr"; }
    virtual Value bitLyLogin() const { return ""; }
    virtual Value bitLyKey() const { return ""; }
    virtual Value linkedInConsumerKey() const { return ""; }
    virtual Value linkedInSecret() const { return ""; }
    virtual Value linkedInCallbackUrl() const { return ""; }
    virtual Value readabilityConsumerKey() const { return ""; }
    virtual Value readabilitySecret() const { return ""; }
    virtual Value readabilityUseXAuth() const { return 1; }
    virtual Value foursquareV2ClientId() const { return ""; }
    virtual Value foursquareV2RedirectURI() const { return ""; }
    virtual Value tumblrConsumerKey() const { return ""; }
    virtual Value tumblrSecret() const { return ""; }
    virtual Value tumblrCallbackUrl() const { return ""; }
    virtual Value barStyle() const { return "UIBarStyleDefault"; }
    // Nothing: the bar keeps the platform's tint.
    virtual Value barTintForView(std::string_view controllerClass) const;
    virtual Value formFontColor() const { return {}; }
    virtual Value formBackgroundColor() const { return {}; }
    virtual Value modalPresentationStyleForController(std::string_view controllerClass) const;
    virtual Value modalTransitionStyleForController(std::string_view controllerClass) const;
    virtual Value shareMenuAlphabeticalOrder() const { return 0; }
    virtual Value sharersPlistName() const { return "SHRSharers.plist"; }
    virtual Value showActionSheetMoreButton() const { return true; }
    virtual Value defaultFavoriteURLSharers() const;
    virtual Value defaultFavoriteImageSharers() const;
    virtual Value defaultFavoriteTextSharers() const;
    // Mail and Evernote, and Tumblr too for video, audio and images; null for no MIME type.
    virtual Value defaultFavoriteSharersForMimeType(const std::string* mimeType) const;
    virtual Value defaultFavoriteFileSharers() const { return defaultFavoriteSharersForMimeType(nullptr); }
    virtual Value autoOrderFavoriteSharers() const { return true; }
    virtual Value SHRActionSheetSubclass() const { return "SHRActionSheet"; }
    virtual Value SHRShareMenuSubclass() const { return "SHRShareMenu"; }
    virtual Value SHRShareMenuCellSubclass() const { return "UITableViewCell"; }
    virtual Value SHRFormControllerSubclass() const { return "SHRFormController"; }
    // YES: the kit's texts are in the library bundle itself rather than in "Sharing.bundle" inside it.
    virtual Value localizationInLibraryBundle() const { return false; }
    virtual Value maxFavCount() const { return 3; }
    virtual Value favsPrefixKey() const { return "SHR_FAVS_"; }
    virtual Value authPrefix() const { return "SHR_AUTH_"; }
    virtual Value allowOffline() const { return true; }
    virtual Value allowAutoShare() const { return true; }
    virtual Value printOutputType() const { return 1; }
    virtual Value mailToRecipients() const { return {}; }
    virtual Value isMailHTML() const { return 1; }
    virtual Value mailJPGQuality() const { return 1.0; }
    virtual Value sharedWithSignature() const { return 0; }
    virtual Value facebookURLSharePictureURI() const { return {}; }
    virtual Value facebookURLShareDescription() const { return {}; }
    virtual Value textMessageToRecipients() const { return {}; }
    virtual Value popOverSourceRect() const { return "{{0, 0}, {0, 0}}"; }
};
