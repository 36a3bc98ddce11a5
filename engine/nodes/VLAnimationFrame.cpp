/*
 * Holds the picture, delay and user info of one animation step, and can clone itself together with
 * its sprite frame.
 */
#include "engine/nodes/VLAnimationFrame.h"

#include "engine/core/base/VLDescription.h"
#include "engine/nodes/VLSpriteFrame.h"

#include <cstdio>

VLAnimationFrame::VLAnimationFrame() = default;
VLAnimationFrame::~VLAnimationFrame() = default;

bool VLAnimationFrame::initWithSpriteFrame(VLSpriteFrame* spriteFrame, float delayUnits,
                                           platform::PropertyValue userInfo) {
    setSpriteFrame(spriteFrame);
    setDelayUnits(delayUnits);
    setUserInfo(std::move(userInfo));
    return true;
}

// VLAnimate's reverse() relies on this for frames independent of the originals. A frame without a
// sprite frame is copied as such.
RefPtr<VLAnimationFrame> VLAnimationFrame::copy() const {
    auto frame = RefPtr<VLAnimationFrame>::make();
    // The local reference keeps the cloned sprite frame alive until the new frame has taken its
    // own.
    RefPtr<VLSpriteFrame> sprite = _spriteFrame ? _spriteFrame->copy() : nullptr;
    return frame->initWithSpriteFrame(sprite.get(), _delayUnits, _userInfo) ? frame : nullptr;
}

std::string VLAnimationFrame::description() const {
    std::string head = vlDescribe(this);
    head.pop_back();
    char text[96];
    std::snprintf(text, sizeof text, " | SpriteFrame = %p, delayUnits = %0.2f >",
                  static_cast<const void*>(_spriteFrame.get()), _delayUnits);
    return head + text;
}

void VLAnimationFrame::setSpriteFrame(VLSpriteFrame* frame) {
    _spriteFrame = frame;
}
