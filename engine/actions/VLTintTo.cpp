/*
 * Blends a node's colour linearly from the one captured at start to a fixed one, computing each
 * update from the captured colour.
 */
#include "engine/actions/VLTintTo.h"

#include "engine/actions/VLActionByte.h"
#include "engine/core/scene/VLRGBAProtocol.h"

namespace {

// The bytes are widened to int before subtracting, so a channel can also fall: from 200 to 100 at
// 0.25 gives 175.
std::uint8_t between(std::uint8_t from, std::uint8_t to, float t) {
    return vlTruncatedByte(from + (to - from) * t);
}

} // namespace

VLTintTo* VLTintTo::actionWithDuration(float duration, std::uint8_t red, std::uint8_t green,
                                       std::uint8_t blue) {
    return newAutoreleased<VLTintTo>(duration, red, green, blue);
}

RefPtr<VLAction> VLTintTo::copy() const {
    return RefPtr<VLTintTo>::make(duration(), _to.r, _to.g, _to.b);
}

void VLTintTo::startWithTarget(Ref* target) {
    VLActionInterval::startWithTarget(target);
    // Null for a target without colour, which update checks.
    _rgba = dynamic_cast<VLRGBAProtocol*>(target);
    if (_rgba)
        _from = _rgba->color();
}

void VLTintTo::update(float t) {
    if (target() && _rgba)
        _rgba->setColor({between(_from.r, _to.r, t), between(_from.g, _to.g, t), between(_from.b, _to.b, t)});
}
