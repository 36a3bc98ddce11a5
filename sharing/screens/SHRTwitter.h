#pragma once

#include "sharing/screens/SHRSharer.h"

// Shares to Twitter. Until the service is built, a share is logged and reported finished, later on the
// main queue (never within the call, so that an observer registered after `share` still hears it).
class SHRTwitter : public SHRSharer {
public:
    std::string sharerTitle() const override;
    std::string sharerId() const override;
    bool canShareURL() const override { return true; }
    bool canShareText() const override { return true; }
    bool canShareImage() const override { return true; }
    bool requiresAuthentication() const override { return false; }
    bool shareRequiresInternetConnection() const override { return false; }
    bool shouldAutoShare() const override { return true; }
    bool send() override;
};
