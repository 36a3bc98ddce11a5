#include "sharing/core/SharingPUConfigurator.h"

namespace {

// The Twitter application's credentials: here and nowhere else.
constexpr const char* kTwitterConsumerKey = "Qm7Tz2RkVa9LpXe4HcWn3B";
constexpr const char* kTwitterSecret = "Hv3KpQ8sLmN2xRtY7wBcDf9GjZa4EoUi6Tn1VyXq5Ws";
// Where Twitter's authorisation page sends the player's browser back: a listener of the game on this
// machine, at a port chosen when the login starts.
constexpr const char* kTwitterCallbackUrl = "http://127.0.0.1/twitter-callback";

} // namespace

SharingPUConfigurator::Value SharingPUConfigurator::facebookReadPermissions() const {
    return Value::Array{"user_games_activity", "friends_games_activity"};
}

SharingPUConfigurator::Value SharingPUConfigurator::twitterConsumerKey() const {
    return kTwitterConsumerKey;
}

SharingPUConfigurator::Value SharingPUConfigurator::twitterSecret() const {
    return kTwitterSecret;
}

SharingPUConfigurator::Value SharingPUConfigurator::twitterCallbackUrl() const {
    return kTwitterCallbackUrl;
}

SharingPUConfigurator::Value SharingPUConfigurator::barTintForView(std::string_view controllerClass) const {
    if (controllerClass == "SHRTwitter")
        return "#0097DEFF"; // red 0, green 151, blue 222
    if (controllerClass == "SHRFacebook")
        return "#3B5998FF"; // red 59, green 89, blue 152
    return {};
}
