#pragma once

#include "engine/nodes/VLMenuItemSprite.h"
#include "platform/core/RefPtr.h"

class RozaStats;

// A card of the boat shop's carousel: a menu item of images that knows its boat.
class VLMenuItemRoza : public VLMenuItemSprite {
public:
    // Autoreleased.
    [[nodiscard]] static VLMenuItemRoza* itemWithRoza(RozaStats* roza, VLNode* normal, VLNode* selected,
                                                      Block block);

    RozaStats* rozaStats() const { return mRozaStats.get(); }
    void setRozaStats(RozaStats* roza) { mRozaStats = roza; }

private:
    RefPtr<RozaStats> mRozaStats;
};
