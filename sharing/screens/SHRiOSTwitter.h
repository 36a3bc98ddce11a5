#pragma once

#include "sharing/screens/SHRiOSSharer.h"

// Twitter through the platform's compose sheet for its services: 140 characters at most, the item's tags as
// hashtags. It is the Twitter sharer to the player (same title and id), made by SHRTwitter where the sheet
// exists.
class SHRiOSTwitter : public SHRiOSSharer {
public:
    static constexpr std::int32_t kMaxTextLength = 140;

    std::string sharerTitle() const override { return "Twitter"; }
    std::string sharerId() const override { return "SHRTwitter"; }
    std::int32_t maxTextLength() const override { return kMaxTextLength; }
    std::string joinedTags() const override { return hashtags(*this); }

    void share() override;

    // The sharer's item's tags as Twitter reads them: letters, marks and digits of any script only ("über"
    // stays "über"), each after "#", joined by spaces.
    static std::string hashtags(const SHRSharer& sharer);
};
