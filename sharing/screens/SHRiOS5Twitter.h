#pragma once

#include "sharing/screens/SHRSharer.h"

// Twitter through the platform's older sheet made for tweets alone, where the sheet for all services is
// missing: the same item, tags and 140-character limit as SHRiOSTwitter.
class SHRiOS5Twitter : public SHRSharer {
public:
    std::string sharerTitle() const override { return "Twitter"; }
    std::string sharerId() const override { return "SHRTwitter"; }

    void share() override;
};
