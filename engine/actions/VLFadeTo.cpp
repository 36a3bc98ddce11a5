/*
 * Blends a target's opacity in a straight line from the value read at start to a fixed end value,
 * through the colour interface looked up once per start.
 */
#include "engine/actions/VLFadeTo.h"

#include "engine/actions/VLActionByte.h"
#include "engine/core/scene/VLRGBAProtocol.h"

VLFadeTo* VLFadeTo::actionWithDuration(float duration, std::uint8_t opacity) {
    return newAutoreleased<VLFadeTo>(duration, opacity);
}

RefPtr<VLAction> VLFadeTo::copy() const {
    return RefPtr<VLFadeTo>::make(duration(), _toOpacity);
}

void VLFadeTo::startWithTarget(Ref* target) {
    VLActionInterval::startWithTarget(target);
    // Null for a target without the colour interface, which turns update into a no-op.
    _rgba = dynamic_cast<VLRGBAProtocol*>(target);
    if (_rgba)
        _fromOpacity = _rgba->opacity();
}

void VLFadeTo::update(float t) {
    // The bytes widen to int, so fading down works: 200 to 100 at t = 0.25 gives 175.
    if (target() && _rgba)
        _rgba->setOpacity(vlTruncatedByte(_fromOpacity + (_toOpacity - _fromOpacity) * t));
}
