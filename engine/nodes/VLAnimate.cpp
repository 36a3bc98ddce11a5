/*
 * Steps a sprite through an animation's frames according to the action's progress.
 * initWithAnimation and QVsetAnimation derive the duration from the animation, startWithTarget may
 * save the sprite's picture, update picks the frame, and stop puts the saved picture back. Saving
 * and restoring both depend on the animation's restore flag, and a target that is not a sprite is
 * left alone.
 */
#include "engine/nodes/VLAnimate.h"

#include "engine/nodes/VLAnimation.h"
#include "engine/nodes/VLAnimationFrame.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteFrame.h"
#include "platform/core/NotificationCenter.h"

#include <algorithm>
#include <vector>

VLAnimate* VLAnimate::actionWithAnimation(VLAnimation* animation) {
    auto* animate = newAutoreleased<VLAnimate>();
    return animate->initWithAnimation(animation) ? animate : nullptr;
}

VLAnimate* VLAnimate::actionWithDuration(float duration) {
    return newAutoreleased<VLAnimate>(duration);
}

VLAnimate::VLAnimate(float duration) : VLActionInterval(duration) {}
VLAnimate::~VLAnimate() = default;

bool VLAnimate::initWithAnimation(VLAnimation* animation) {
    _animation = animation;
    _origFrame.reset();
    takeDuration();
    return true;
}

void VLAnimate::QVsetAnimation(VLAnimation* animation) {
    _animation = animation;
    takeDuration();
}

// Four delay units of 0.1 s with two loops give 0.8 s. Without an animation, or with zero loops or
// a zero delay, the product is not positive and MinimumDuration is used. setAnimation does not
// come through here and leaves the duration as it was.
void VLAnimate::takeDuration() {
    const float duration =
        _animation ? _animation->duration() * static_cast<float>(_animation->loops()) : 0.0f;
    setDuration(duration > 0 ? duration : MinimumDuration);
}

VLSprite* VLAnimate::sprite() const {
    return dynamic_cast<VLSprite*>(targetNode());
}

// With an animation, initWithAnimation derives the duration again from the cloned one, so the
// duration handed to the constructor lasts only when there is none.
RefPtr<VLAction> VLAnimate::copy() const {
    auto animate = RefPtr<VLAnimate>::make(duration());
    if (_animation) {
        RefPtr<VLAnimation> animation = _animation->copy();
        if (!animate->initWithAnimation(animation.get()))
            return nullptr;
    }
    animate->setTag(tag());
    return animate;
}

void VLAnimate::startWithTarget(Ref* target) {
    VLActionInterval::startWithTarget(target);
    // Forgets a picture saved by an earlier run, so that stop cannot bring it back.
    _origFrame.reset();
    if (_animation && _animation->restoreOriginalFrame())
        if (VLSprite* s = sprite())
            _origFrame = s->displayFrame();
}

void VLAnimate::stop() {
    if (_animation && _animation->restoreOriginalFrame() && _origFrame)
        if (VLSprite* s = sprite())
            s->setDisplayFrame(_origFrame.get());
    VLActionInterval::stop();
}

void VLAnimate::update(float t) {
    VLSprite* s = sprite();
    // An animation without frames (a version-2 file may give one) has nothing to show.
    if (!_animation || _animation->frames().empty() || !s)
        return;
    const std::size_t n = _animation->frames().size();
    // Progress at or below 0 shows the first frame. With 4 frames, t = 0.6 gives 2.4 and so index
    // 2; t = 1 gives 4, which the limit n - 1 brings back to 3.
    std::size_t index = 0;
    if (t > 0)
        index = std::min(static_cast<std::size_t>(static_cast<double>(n) * std::min(t, 1.0f)), n - 1);
    const VLAnimationFrame* frame = _animation->frames()[index].get();
    VLSpriteFrame* spriteFrame = frame->spriteFrame();
    // Several updates can land on the same frame; leaving here keeps the picture from being set,
    // and its user info from being announced, again.
    if (s->isFrameDisplayed(spriteFrame))
        return;
    s->setDisplayFrame(spriteFrame);
    if (frame->userInfo().dictionary())
        platform::NotificationCenter::defaultCenter().post(kFrameDisplayedNotification,
                                                           *frame->userInfo().dictionary(), s);
}

VLAnimate* VLAnimate::reverse() const {
    if (!_animation)
        return actionWithDuration(duration());
    // Holds copies of the frames, unlike copy(), which shares them, so changing a reversed frame
    // does not touch this action's.
    VLAnimation::Frames frames;
    frames.reserve(_animation->frames().size());
    for (auto it = _animation->frames().rbegin(); it != _animation->frames().rend(); ++it)
        frames.push_back((*it)->copy());
    VLAnimation* reversed =
        VLAnimation::animationWithAnimationFrames(frames, _animation->delayPerUnit(), _animation->loops());
    reversed->setRestoreOriginalFrame(_animation->restoreOriginalFrame());
    return actionWithAnimation(reversed);
}
