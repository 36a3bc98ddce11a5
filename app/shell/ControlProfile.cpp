/*
 * Hands control events to a screen's block and tells whether its node can take them; triggerEvent
 * does not ask that itself, so the check is left to the caller.
 */
#include "app/shell/ControlProfile.h"

#include "engine/core/scene/VLNodeShown.h"

ControlProfile* ControlProfile::profileWithBlock(Block block) {
    auto* profile = newAutoreleased<ControlProfile>();
    profile->initWithBlock(std::move(block));
    return profile;
}

void ControlProfile::triggerEvent(const ControlEvent& event) const {
    if (mBlock)
        mBlock(event.pressed, event.button);
}

void ControlProfile::setOwner(VLNode* owner) {
    mOwner = owner;
}

bool ControlProfile::ownerTakesInput() const {
    // A destroyed owner reads as null and so counts as no owner.
    const VLNode* owner = mOwner.get();
    if (!owner)
        return true;
    return owner->isRunning() && vlNodeIsShown(owner);
}
