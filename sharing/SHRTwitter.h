/*
 * Overrides just the two names; item handling and finishing are inherited.
 */
#pragma once

#include "sharing/SHRSharer.h"

// Shares to Twitter.
class SHRTwitter : public SHRSharer {
public:
    std::string sharerTitle() const override;
    std::string sharerId() const override;
};
