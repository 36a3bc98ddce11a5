#pragma once

#include "sharing/core/DefaultSHRConfigurator.h"

// The game's configuration of the sharing kit, handed to the kit once at start-up: the game's name and
// store page, the Twitter application's credentials and the bar tints of the services' screens. The
// credentials live in this class's source file only, and no report or log line shows them.
class SharingPUConfigurator : public DefaultSHRConfigurator {
public:
    // The game's page, which the shares carry and the title menu opens.
    static constexpr const char* kStorePage = "https://www.corvantagames.com/wakeloop";

    Value appName() const override { return "Wakeloop"; }
    Value appURL() const override { return kStorePage; }
    Value appShareImageURL() const override { return ""; }
    Value facebookReadPermissions() const override;
    Value forcePreIOS6FacebookPosting() const override { return true; }
    Value twitterConsumerKey() const override;
    Value twitterSecret() const override;
    Value twitterCallbackUrl() const override;
    Value flickrCallbackUrl() const override { return ""; }
    // Twitter's blue and Facebook's for their own screens; nothing for any other.
    Value barTintForView(std::string_view controllerClass) const override;
};
