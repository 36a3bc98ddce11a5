#pragma once

#include "engine/core/time/VLActionInterval.h"
#include "platform/core/RefPtr.h"

class VLAnimation;
class VLSprite;
class VLSpriteFrame;

// Plays an animation on a sprite: the frames are spread evenly over the action's duration (the animation's
// duration times its loops), frame index = frames x progress, the last frame at the end. Frames whose
// animation frame carries user info are announced with kFrameDisplayedNotification (the sprite as sender)
// when shown. An animate made with only a duration does nothing until given an animation.
class VLAnimate : public VLActionInterval {
public:
    static constexpr const char* kFrameDisplayedNotification = "VLAnimationFrameDisplayedNotification";

    [[nodiscard]] static VLAnimate* actionWithAnimation(VLAnimation* animation);
    [[nodiscard]] static VLAnimate* actionWithDuration(float duration);

    explicit VLAnimate(float duration = 0);
    ~VLAnimate() override;

    [[nodiscard]] bool initWithAnimation(VLAnimation* animation);

    VLAnimation* animation() const { return _animation.get(); }
    void setAnimation(VLAnimation* animation) { _animation = animation; }
    // Swaps the animation and takes its duration; a running animate goes on from its current progress.
    void QVsetAnimation(VLAnimation* animation);

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void stop() override;
    void update(float t) override;
    // The frames in reverse order, same timing and loops.
    VLAnimate* reverse() const override;

    // ---- Older names, kept as forwarders
    // Built from a copy of the animation that carries the restore flag (and, with a duration, the delay
    // per unit that spreads the frames over it).
    [[nodiscard,
      deprecated(
          "set the restore flag on the animation and use actionWithAnimation(animation)")]] static VLAnimate*
    actionWithAnimation(VLAnimation* animation, bool restoreOriginalFrame);
    [[nodiscard, deprecated("set the restore flag and the delay per unit on the animation and use "
                            "actionWithAnimation(animation)")]] static VLAnimate*
    actionWithDuration(float duration, VLAnimation* animation, bool restoreOriginalFrame);
    [[nodiscard,
      deprecated("set the restore flag on the animation and use initWithAnimation(animation)")]] bool
    initWithAnimation(VLAnimation* animation, bool restoreOriginalFrame);
    [[nodiscard, deprecated("set the restore flag and the delay per unit on the animation and use "
                            "initWithAnimation(animation)")]] bool
    initWithDuration(float duration, VLAnimation* animation, bool restoreOriginalFrame);

private:
    void takeDuration();
    VLSprite* sprite() const;

    RefPtr<VLAnimation> _animation;
    RefPtr<VLSpriteFrame> _origFrame;
};
