/*
 * Writes a fixed flip flag to the target sprite on update, whatever the time argument. The flag is
 * assigned, not toggled, so a second update changes nothing.
 */
#include "engine/nodes/VLActionFlip.h"

#include "engine/nodes/VLSprite.h"

VLFlipX* VLFlipX::actionWithFlipX(bool flipX) {
    return newAutoreleased<VLFlipX>(flipX);
}

RefPtr<VLAction> VLFlipX::copy() const {
    return RefPtr<VLFlipX>::make(_flipX);
}

void VLFlipX::update(float) {
    if (auto* sprite = dynamic_cast<VLSprite*>(targetNode()))
        sprite->setFlipX(_flipX);
}

// The opposite flag is not an undo: a sprite already flipped before a true action ends unflipped
// after its reverse.
VLFlipX* VLFlipX::reverse() const {
    return newAutoreleased<VLFlipX>(!_flipX);
}

VLFlipY* VLFlipY::actionWithFlipY(bool flipY) {
    return newAutoreleased<VLFlipY>(flipY);
}

RefPtr<VLAction> VLFlipY::copy() const {
    return RefPtr<VLFlipY>::make(_flipY);
}

void VLFlipY::update(float) {
    if (auto* sprite = dynamic_cast<VLSprite*>(targetNode()))
        sprite->setFlipY(_flipY);
}

VLFlipY* VLFlipY::reverse() const {
    return newAutoreleased<VLFlipY>(!_flipY);
}
