#include "app/shell/ControlProfile.h"

ControlProfile* ControlProfile::profileWithBlock(Block block) {
    auto* profile = newAutoreleased<ControlProfile>();
    profile->initWithBlock(std::move(block));
    return profile;
}

void ControlProfile::triggerEvent(const ControlEvent& event) const {
    if (mBlock)
        mBlock(event.pressed, event.button);
}
