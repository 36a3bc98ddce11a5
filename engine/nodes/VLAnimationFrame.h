#pragma once

#include "platform/core/PropertyValue.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <string>

class VLSpriteFrame;

// One frame of an animation: a sprite frame shown for a number of delay units, and optional user info that
// the frame animation action announces when the frame is shown.
class VLAnimationFrame : public Ref {
public:
    VLAnimationFrame();
    ~VLAnimationFrame() override;

    // `userInfo` is null or a dictionary.
    [[nodiscard]] bool initWithSpriteFrame(VLSpriteFrame* spriteFrame, float delayUnits,
                                           platform::PropertyValue userInfo = {});
    // A frame with a copy of the sprite frame and of the user info.
    RefPtr<VLAnimationFrame> copy() const;
    std::string description() const override;

    VLSpriteFrame* spriteFrame() const { return _spriteFrame.get(); }
    void setSpriteFrame(VLSpriteFrame* frame);
    float delayUnits() const { return _delayUnits; }
    void setDelayUnits(float units) { _delayUnits = units; }
    const platform::PropertyValue& userInfo() const { return _userInfo; }
    void setUserInfo(platform::PropertyValue userInfo) { _userInfo = std::move(userInfo); }

private:
    RefPtr<VLSpriteFrame> _spriteFrame;
    float _delayUnits = 0;
    platform::PropertyValue _userInfo;
};
