#pragma once

#include "engine/nodes/VLMenuItemSprite.h"
#include "platform/core/RefPtr.h"

class License;

// A card of the licence tests' strip: a menu item of images that knows its test.
class VLMenuItemLicense : public VLMenuItemSprite {
public:
    // Autoreleased.
    [[nodiscard]] static VLMenuItemLicense* itemWithLicense(License* license, VLNode* normal,
                                                            VLNode* selected, Block block);

    License* license() const { return mLicense.get(); }
    void setLicense(License* license) { mLicense = license; }

private:
    RefPtr<License> mLicense;
};
