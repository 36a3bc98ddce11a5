#pragma once

#include "sharing/screens/SHRComposeSheet.h"
#include "sharing/screens/SHRSharer.h"

#include <cstdint>
#include <string>

// The base of the sharers that hand the item to a compose sheet of the platform (absent on the desktop,
// see SHRComposeSheet): the sheet gets the item's image and address and, as its text, the item's text (for
// a text share) or title with the sharer's tags, cut to what the sheet takes. The sheet then does the
// posting; the sharer reports Done as finished and Cancel as cancelled.
class SHRiOSSharer : public SHRSharer {
public:
    // The most characters the service takes; no limit here.
    virtual std::int32_t maxTextLength() const { return SHRComposeSheet::kUnlimited; }
    // The tags to append to the text; none here.
    virtual std::string joinedTags() const { return ""; }

    // Shows the service's sheet with the item (nothing for a user-information request, or where the
    // platform has no such sheet).
    void shareWithServiceType(const std::string& serviceType);

    // What both kinds of sheet get: the item's image, address and text with the tags, the text cut to
    // `maxTextLength`; the sharer reports how the player left the sheet, which is then shown.
    static void presentSheet(SHRSharer* sharer, SHRComposeSheet* sheet, std::int32_t maxTextLength,
                             const std::string& joinedTags);
};
