/*
 * Looks settings up by name through one constant table, each row pairing a name with a function
 * that calls the matching operation on a configurator. value() finds the row and runs its
 * function, so the virtual call reaches an application's override; answers(), isSecret() and
 * settingNames() read the same table without a configurator. A new operation can be reached by
 * name only once it has a row here. The definitions at the end are the defaults that the header
 * declares without a body.
 */
#include "sharing/core/DefaultSHRConfigurator.h"

#include <array>

namespace {

using Value = DefaultSHRConfigurator::Value;

// The read function takes an argument in every row so that all rows share one function type; rows
// made by the macros ignore it. The secret flag stays false unless a row sets it.
struct Setting {
    const char* name;
    Value (*read)(const DefaultSHRConfigurator& configurator, const Value& argument);
    bool secret = false;
};

// A view controller's setting takes the controller's class name; without one the class name is empty.
std::string_view className(const Value& argument) {
    // The view borrows the argument's text and owns nothing, so it must not outlive the argument.
    const std::string* name = argument.string();
    return name ? std::string_view(*name) : std::string_view();
}

// Stringizing op keeps the row's name and the operation's name from drifting apart. The lambda
// captures nothing because it has to convert to the plain function pointer in Setting.
#define WKL_SETTING(op)                                                                                      \
    {                                                                                                        \
#op, [](const DefaultSHRConfigurator& c, const Value&) { return c.op(); }                            \
    }
// The same row with the secret flag set; a credential listed with WKL_SETTING instead would make
// isSecret() answer false for it.
#define WKL_SECRET(op)                                                                                       \
    {                                                                                                        \
#op, [](const DefaultSHRConfigurator& c, const Value&) { return c.op(); }, true                      \
    }

// In the order of the operations, which is the order reports list them in.
const std::array kSettings = std::to_array<Setting>({
    WKL_SETTING(appName),
    WKL_SETTING(appURL),
    WKL_SETTING(appShareImageURL),
    WKL_SETTING(vkontakteAppId),
    WKL_SETTING(facebookAppId),
    WKL_SETTING(facebookLocalAppId),
    WKL_SETTING(facebookWritePermissions),
    WKL_SETTING(facebookReadPermissions),
    WKL_SETTING(forcePreIOS6FacebookPosting),
    WKL_SETTING(googlePlusClientId),
    WKL_SECRET(readItLaterKey),
    WKL_SECRET(diigoKey),
    WKL_SETTING(forcePreIOS5TwitterAccess),
    WKL_SECRET(twitterConsumerKey),
    WKL_SECRET(twitterSecret),
    WKL_SETTING(twitterCallbackUrl),
    WKL_SETTING(twitterUseXAuth),
    WKL_SETTING(twitterUsername),
    WKL_SETTING(evernoteHost),
    WKL_SECRET(evernoteConsumerKey),
    WKL_SECRET(evernoteSecret),
    WKL_SECRET(flickrConsumerKey),
    WKL_SECRET(flickrSecretKey),
    WKL_SETTING(flickrCallbackUrl),
    WKL_SETTING(bitLyLogin),
    WKL_SECRET(bitLyKey),
    WKL_SECRET(linkedInConsumerKey),
    WKL_SECRET(linkedInSecret),
    WKL_SETTING(linkedInCallbackUrl),
    WKL_SECRET(readabilityConsumerKey),
    WKL_SECRET(readabilitySecret),
    WKL_SETTING(readabilityUseXAuth),
    WKL_SETTING(foursquareV2ClientId),
    WKL_SETTING(foursquareV2RedirectURI),
    WKL_SECRET(tumblrConsumerKey),
    WKL_SECRET(tumblrSecret),
    WKL_SETTING(tumblrCallbackUrl),
    WKL_SETTING(barStyle),
    {"barTintForView:",
     [](const DefaultSHRConfigurator& c, const Value& a) { return c.barTintForView(className(a)); }},
    WKL_SETTING(formFontColor),
    WKL_SETTING(formBackgroundColor),
    {"modalPresentationStyleForController:",
     [](const DefaultSHRConfigurator& c, const Value& a) {
         return c.modalPresentationStyleForController(className(a));
     }},
    {"modalTransitionStyleForController:",
     [](const DefaultSHRConfigurator& c, const Value& a) {
         return c.modalTransitionStyleForController(className(a));
     }},
    WKL_SETTING(shareMenuAlphabeticalOrder),
    WKL_SETTING(sharersPlistName),
    WKL_SETTING(showActionSheetMoreButton),
    WKL_SETTING(defaultFavoriteURLSharers),
    WKL_SETTING(defaultFavoriteImageSharers),
    WKL_SETTING(defaultFavoriteTextSharers),
    {"defaultFavoriteSharersForMimeType:",
     [](const DefaultSHRConfigurator& c, const Value& a) {
         // The pointer is passed on as it is, so a missing type arrives as null rather than as an
         // empty text.
         return c.defaultFavoriteSharersForMimeType(a.string());
     }},
    WKL_SETTING(defaultFavoriteFileSharers),
    WKL_SETTING(autoOrderFavoriteSharers),
    WKL_SETTING(SHRActionSheetSubclass),
    WKL_SETTING(SHRShareMenuSubclass),
    WKL_SETTING(SHRShareMenuCellSubclass),
    WKL_SETTING(SHRFormControllerSubclass),
    WKL_SETTING(localizationInLibraryBundle),
    WKL_SETTING(maxFavCount),
    WKL_SETTING(favsPrefixKey),
    WKL_SETTING(authPrefix),
    WKL_SETTING(allowOffline),
    WKL_SETTING(allowAutoShare),
    WKL_SETTING(printOutputType),
    WKL_SETTING(mailToRecipients),
    WKL_SETTING(isMailHTML),
    WKL_SETTING(mailJPGQuality),
    WKL_SETTING(sharedWithSignature),
    WKL_SETTING(facebookURLSharePictureURI),
    WKL_SETTING(facebookURLShareDescription),
    WKL_SETTING(textMessageToRecipients),
    WKL_SETTING(popOverSourceRect),
});

#undef WKL_SETTING
#undef WKL_SECRET

// Scans in table order, and the match must be exact: "barTintForView:" is found, "barTintForView"
// is not. The result points into the constant table, so the caller does not own it.
const Setting* find(std::string_view name) {
    for (const Setting& setting : kSettings)
        if (name == setting.name)
            return &setting;
    return nullptr;
}

Value names(std::initializer_list<const char*> sharers) {
    Value::Array array;
    for (const char* sharer : sharers)
        array.emplace_back(sharer);
    return array;
}

} // namespace

// An unknown name gives null, and so does a known setting without a value, such as
// appShareImageURL; answers() tells the two apart.
Value DefaultSHRConfigurator::value(std::string_view name, const Value& argument) const {
    const Setting* setting = find(name);
    return setting ? setting->read(*this, argument) : Value();
}

bool DefaultSHRConfigurator::answers(std::string_view name) {
    return find(name) != nullptr;
}

std::vector<std::string> DefaultSHRConfigurator::settingNames() {
    std::vector<std::string> all;
    for (const Setting& setting : kSettings)
        all.emplace_back(setting.name);
    return all;
}

// An unknown name counts as not secret.
bool DefaultSHRConfigurator::isSecret(std::string_view name) {
    const Setting* setting = find(name);
    return setting && setting->secret;
}

Value DefaultSHRConfigurator::barTintForView(std::string_view) const {
    return {};
}

// The style is the UIKit constant's name as a text, not a number, and this default is the same
// whatever the controller class.
Value DefaultSHRConfigurator::modalPresentationStyleForController(std::string_view) const {
    return "UIModalPresentationFormSheet";
}

Value DefaultSHRConfigurator::modalTransitionStyleForController(std::string_view) const {
    return "UIModalTransitionStyleCoverVertical";
}

Value DefaultSHRConfigurator::defaultFavoriteURLSharers() const {
    return names({"SHRTwitter", "SHRFacebook", "SHRReadItLater"});
}

Value DefaultSHRConfigurator::defaultFavoriteImageSharers() const {
    return names({"SHRMail", "SHRFacebook", "SHRCopy"});
}

Value DefaultSHRConfigurator::defaultFavoriteTextSharers() const {
    return names({"SHRMail", "SHRTwitter", "SHRFacebook"});
}

// The kind is matched as a case-sensitive prefix, slash included: "image/png" gives three sharers,
// "application/pdf" gives two, and null gives the same two. defaultFavoriteFileSharers() calls
// this with null, so an override here changes that setting too, unless it is overridden as well.
Value DefaultSHRConfigurator::defaultFavoriteSharersForMimeType(const std::string* mimeType) const {
    const auto media = [&] {
        if (!mimeType)
            return false;
        for (std::string_view kind : {"video/", "audio/", "image/"})
            if (mimeType->starts_with(kind))
                return true;
        return false;
    };
    return media() ? names({"SHRMail", "SHREvernote", "SHRTumblr"}) : names({"SHRMail", "SHREvernote"});
}
