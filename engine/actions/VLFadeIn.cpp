/*
 * Sets a node's opacity from progress alone: the opacity it had before is not read, so a
 * half-visible node starts again from 0. The reverse is a fade-out of equal length.
 */
#include "engine/actions/VLFadeIn.h"

#include "engine/actions/VLActionByte.h"
#include "engine/actions/VLFadeOut.h"
#include "engine/core/scene/VLRGBAProtocol.h"

VLFadeIn* VLFadeIn::actionWithDuration(float duration) {
    return newAutoreleased<VLFadeIn>(duration);
}

RefPtr<VLAction> VLFadeIn::copy() const {
    return RefPtr<VLFadeIn>::make(duration());
}

void VLFadeIn::startWithTarget(Ref* target) {
    VLActionInterval::startWithTarget(target);
    // Null when the target lacks VLRGBAProtocol, which turns update into a no-op. Setting it at
    // each start drops the pointer to an earlier target.
    _rgba = dynamic_cast<VLRGBAProtocol*>(target);
}

void VLFadeIn::update(float t) {
    if (target() && _rgba)
        _rgba->setOpacity(vlTruncatedByte(255 * t));
}

VLActionInterval* VLFadeIn::reverse() const {
    return VLFadeOut::actionWithDuration(duration());
}
