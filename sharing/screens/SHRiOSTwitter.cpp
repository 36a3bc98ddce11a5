/*
 * Picks the Twitter service for the sheet and writes tags like "#red #blue".
 */
#include "sharing/screens/SHRiOSTwitter.h"

void SHRiOSTwitter::share() {
    shareWithServiceType(SHRComposeSheet::kServiceTypeTwitter);
}

std::string SHRiOSTwitter::hashtags(const SHRSharer& sharer) {
    return sharer.tagStringJoinedBy(" ", SHRCharacterSet::alphanumericCharacterSet(), "#", "");
}
