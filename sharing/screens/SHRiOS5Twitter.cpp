/*
 * Hands the item to the platform's tweet-only sheet through SHRiOSSharer::presentSheet, with the
 * tags and length limit of SHRiOSTwitter; a request for user information has nothing to post, so
 * it returns before asking for a sheet.
 */
#include "sharing/screens/SHRiOS5Twitter.h"

#include "platform/core/Log.h"
#include "sharing/core/SHR.h"
#include "sharing/screens/SHRiOSTwitter.h"

void SHRiOS5Twitter::share() {
    if (item()->shareType() == SHRItem::SHRShareTypeUserInfo)
        return;
    const RefPtr<SHRComposeSheet> sheet =
        SHRComposeSheet::sheet(SHRComposeSheet::Kind::Tweet, SHRComposeSheet::kServiceTypeTwitter);
    if (!sheet) {
        platform::Log::warning("sharing: no tweet sheet here");
        sendDidFailWithError(SHR::error());
        return;
    }
    SHRiOSSharer::presentSheet(this, sheet.get(), SHRiOSTwitter::kMaxTextLength,
                               SHRiOSTwitter::hashtags(*this));
}
