#pragma once

#include "engine/nodes/VLMenuItemSprite.h"
#include "platform/core/RefPtr.h"

class RozaStats;
class WKLWindow;

// A card of the boat shop's carousel: a menu item of two framed windows (shown and selected) that knows its
// boat; the shop recolours the windows of an owned boat.
class VLMenuItemRoza : public VLMenuItemSprite {
public:
    // Autoreleased.
    [[nodiscard]] static VLMenuItemRoza* itemWithRoza(RozaStats* roza, WKLWindow* normal, WKLWindow* selected,
                                                      Block block);

    RozaStats* rozaStats() const { return mRozaStats.get(); }
    void setRozaStats(RozaStats* roza) { mRozaStats = roza; }
    WKLWindow* normalWindow() const { return mNormalWindow.get(); }
    WKLWindow* selectedWindow() const { return mSelectedWindow.get(); }

private:
    RefPtr<RozaStats> mRozaStats;
    RefPtr<WKLWindow> mNormalWindow;
    RefPtr<WKLWindow> mSelectedWindow;
};
