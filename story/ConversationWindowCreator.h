#pragma once

#include "engine/core/base/VLDelegate.h"
#include "engine/core/base/VLGeometry.h"
#include "story/WKLMenuProtocol.h"

class ConversationWindow;

// Builds the conversation of an id from its script (ConversationScript), ready for its host to add and
// start: newspaper pages at the screen's centre, speaker windows with their top-left corner at 60 % of the
// screen's height, each page's line looked up in the texts table with the English line as its key.
class ConversationWindowCreator {
public:
    // Null for 11, 18 and every id outside 0-52; the host is left as it was.
    [[nodiscard]] static ConversationWindow* createConvo(int id, VLDelegate<WKLMenuProtocol> host);
    // Where a page's text starts inside its window: (6, -30), doubled on a tablet.
    static CGPoint textOrigin();
};
