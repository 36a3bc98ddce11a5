/*
 * Sets a node's opacity from progress alone, so a half-visible node first jumps to 255. The
 * reverse is a fade-in of equal length.
 */
#include "engine/actions/VLFadeOut.h"

#include "engine/actions/VLActionByte.h"
#include "engine/actions/VLFadeIn.h"
#include "engine/core/scene/VLRGBAProtocol.h"

VLFadeOut* VLFadeOut::actionWithDuration(float duration) {
    return newAutoreleased<VLFadeOut>(duration);
}

RefPtr<VLAction> VLFadeOut::copy() const {
    return RefPtr<VLFadeOut>::make(duration());
}

void VLFadeOut::startWithTarget(Ref* target) {
    VLActionInterval::startWithTarget(target);
    // The cast yields null for a target without VLRGBAProtocol, and update then skips it.
    _rgba = dynamic_cast<VLRGBAProtocol*>(target);
}

void VLFadeOut::update(float t) {
    // For t = 0.25, 255 * 0.75 = 191.25 goes to vlTruncatedByte.
    if (target() && _rgba)
        _rgba->setOpacity(vlTruncatedByte(255 * (1 - t)));
}

VLActionInterval* VLFadeOut::reverse() const {
    return VLFadeIn::actionWithDuration(duration());
}
