/*
 * Switches a node between hidden and visible as progress runs through equal slices, one per blink.
 * The visibility found at start is put back by stop, over any change made meanwhile.
 */
#include "engine/actions/VLBlink.h"

#include "engine/core/scene/VLNode.h"

#include <cmath>

VLBlink* VLBlink::actionWithDuration(float duration, std::uint32_t blinks) {
    return newAutoreleased<VLBlink>(duration, blinks);
}

RefPtr<VLAction> VLBlink::copy() const {
    return RefPtr<VLBlink>::make(duration(), _times);
}

void VLBlink::startWithTarget(Ref* target) {
    VLActionInterval::startWithTarget(target);
    if (VLNode* node = targetNode())
        _originalState = node->visible();
}

void VLBlink::stop() {
    if (VLNode* node = targetNode())
        node->setVisible(_originalState);
    VLActionInterval::stop();
}

void VLBlink::update(float t) {
    VLNode* node = targetNode();
    if (!node || isDone())
        return;
    // No blinks make the slice endless: hidden throughout.
    const float slice = 1.0f / static_cast<float>(_times);
    // With 4 blinks a slice is 0.25: progress 0.3 leaves 0.05, hidden; 0.4 leaves 0.15, past
    // 0.125, visible.
    const float m = std::fmod(t, slice);
    node->setVisible(m > slice / 2);
}

VLBlink* VLBlink::reverse() const {
    return newAutoreleased<VLBlink>(duration(), _times);
}
