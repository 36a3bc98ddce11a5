/*
 * Shifts a node's colour by signed channel deltas. The colour is captured at start and each update
 * computes from it afresh, so truncation does not build up over the frames.
 */
#include "engine/actions/VLTintBy.h"

#include "engine/core/scene/VLRGBAProtocol.h"

#include <algorithm>

namespace {

// Truncated toward zero, then the low eight bits.
std::uint8_t wrapped(std::int16_t from, std::int16_t delta, float t) {
    // The clamp keeps a wildly overshooting progress within what an int can hold, since converting
    // a float outside that range is undefined. From 10 with a delta of -30, a progress of 1 gives
    // -20, which wraps to 236.
    const float value = std::clamp(static_cast<float>(from) + static_cast<float>(delta) * t, -1e6f, 1e6f);
    return static_cast<std::uint8_t>(static_cast<int>(value) & 0xff);
}

} // namespace

VLTintBy* VLTintBy::actionWithDuration(float duration, std::int16_t deltaRed, std::int16_t deltaGreen,
                                       std::int16_t deltaBlue) {
    return newAutoreleased<VLTintBy>(duration, deltaRed, deltaGreen, deltaBlue);
}

RefPtr<VLAction> VLTintBy::copy() const {
    return RefPtr<VLTintBy>::make(duration(), _deltaR, _deltaG, _deltaB);
}

void VLTintBy::startWithTarget(Ref* target) {
    VLActionInterval::startWithTarget(target);
    // A target without the colour interface gives null here, and update then does nothing.
    _rgba = dynamic_cast<VLRGBAProtocol*>(target);
    if (_rgba) {
        const vlColor3B color = _rgba->color();
        _fromR = color.r;
        _fromG = color.g;
        _fromB = color.b;
    }
}

void VLTintBy::update(float t) {
    if (target() && _rgba)
        _rgba->setColor(
            {wrapped(_fromR, _deltaR, t), wrapped(_fromG, _deltaG, t), wrapped(_fromB, _deltaB, t)});
}

VLTintBy* VLTintBy::reverse() const {
    // Negating a 16-bit value yields an int, hence the casts back.
    return newAutoreleased<VLTintBy>(duration(), static_cast<std::int16_t>(-_deltaR),
                                     static_cast<std::int16_t>(-_deltaG),
                                     static_cast<std::int16_t>(-_deltaB));
}
