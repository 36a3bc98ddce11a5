/*
 * Builds frame lists and keeps the running sum of their delay units, from which duration() is
 * computed. initWithAnimationFrames goes through setFrames, which sums the whole list, while the
 * adding methods all end in addSpriteFrame, which raises the sum by one. Code that changes _frames
 * in any other way must update the sum too.
 */
#include "engine/nodes/VLAnimation.h"

#include "engine/core/base/VLDescription.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLAnimationFrame.h"
#include "engine/nodes/VLSpriteFrame.h"

#include <cstdio>

VLAnimation* VLAnimation::animation() {
    auto* animation = newAutoreleased<VLAnimation>();
    return animation->init() ? animation : nullptr;
}

VLAnimation* VLAnimation::animationWithSpriteFrames(const std::vector<VLSpriteFrame*>& frames, float delay) {
    auto* animation = newAutoreleased<VLAnimation>();
    return animation->initWithSpriteFrames(frames, delay) ? animation : nullptr;
}

VLAnimation* VLAnimation::animationWithAnimationFrames(const Frames& frames, float delayPerUnit,
                                                       std::uint32_t loops) {
    auto* animation = newAutoreleased<VLAnimation>();
    return animation->initWithAnimationFrames(frames, delayPerUnit, loops) ? animation : nullptr;
}

VLAnimation::VLAnimation() = default;
VLAnimation::~VLAnimation() = default;

// Starts from an empty list, so calling it again replaces the earlier frames. Six frames with a
// delay of 0.1 make 6 units and a loop of 0.6 s.
bool VLAnimation::initWithSpriteFrames(const std::vector<VLSpriteFrame*>& frames, float delay) {
    _loops = 1;
    _delayPerUnit = delay;
    _frames.clear();
    _totalDelayUnits = 0;
    for (VLSpriteFrame* frame : frames)
        addSpriteFrame(frame);
    return true;
}

bool VLAnimation::initWithAnimationFrames(const Frames& frames, float delayPerUnit, std::uint32_t loops) {
    _delayPerUnit = delayPerUnit;
    _loops = loops;
    setFrames(frames);
    return true;
}

// The sum is taken once, here. Changing a frame's delay units afterwards does not alter the
// duration until setFrames runs again.
void VLAnimation::setFrames(Frames frames) {
    _frames = std::move(frames);
    _totalDelayUnits = 0;
    for (const RefPtr<VLAnimationFrame>& frame : _frames)
        _totalDelayUnits += frame->delayUnits();
}

void VLAnimation::addSpriteFrame(VLSpriteFrame* frame) {
    auto animationFrame = RefPtr<VLAnimationFrame>::make();
    if (!animationFrame->initWithSpriteFrame(frame, 1))
        return;
    _frames.push_back(animationFrame);
    _totalDelayUnits += 1;
}

void VLAnimation::addSpriteFrameWithFilename(const std::string& file) {
    VLTexture2D* texture = VLTextureCache::sharedTextureCache()->addImage(file);
    if (!texture)
        return;
    addSpriteFrame(VLSpriteFrame::frameWithTexture(texture, CGRect{{0, 0}, texture->contentSize()}));
}

void VLAnimation::addSpriteFrameWithTexture(VLTexture2D* texture, CGRect rect) {
    addSpriteFrame(VLSpriteFrame::frameWithTexture(texture, rect));
}

// The list itself is duplicated, so adding a frame to the copy leaves this animation's list alone,
// but both lists point to the same frame objects. The restore flag is not an argument of the init
// method and is set separately.
RefPtr<VLAnimation> VLAnimation::copy() const {
    auto animation = RefPtr<VLAnimation>::make();
    if (!animation->initWithAnimationFrames(_frames, _delayPerUnit, _loops))
        return nullptr;
    animation->setRestoreOriginalFrame(_restoreOriginalFrame);
    return animation;
}

std::string VLAnimation::description() const {
    std::string head = vlDescribe(this);
    // Drops the last character of the base text, so that the fields can be appended before a new
    // closing bracket.
    head.pop_back();
    char text[128];
    std::snprintf(text, sizeof text, " | frames=%zu, totalDelayUnits=%f, delayPerUnit=%f, loops=%lu>",
                  _frames.size(), static_cast<double>(_totalDelayUnits), static_cast<double>(_delayPerUnit),
                  static_cast<unsigned long>(_loops));
    return head + text;
}
