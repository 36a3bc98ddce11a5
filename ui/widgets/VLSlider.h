#pragma once

#include "engine/core/base/VLDelegate.h"
#include "engine/core/base/VLTypes.h"
#include "engine/nodes/VLLayer.h"
#include "platform/core/RefPtr.h"
#include "ui/widgets/VLSliderControlDelegate.h"

#include <string>

class VLMenuItem;
class VLSprite;

// A horizontal slider: a background with a thumb that the finger drags; its value runs from 0 to 1 and is
// reported to a delegate, which the slider keeps alive. The thumb's centre moves between minX (half the
// thumb's width) and maxX (the slider's width less that), in the slider's space. By default the value is
// taken when the finger lifts; it can also follow the finger while it moves. A finger dragged past an end
// holds the thumb at that end.
//
// Touches are taken one at a time at priority -130 and swallowed when claimed.
class VLSlider : public VLLayer {
public:
    static constexpr int kTouchPriority = -130;
    // The tint of the thumb's pressed image made from the thumb's file.
    static constexpr vlColor3B kPressedThumbColor{166, 166, 166};

    // Autoreleased; null when an image cannot be loaded.
    [[nodiscard]] static VLSlider* sliderWithBackgroundFile(const std::string& backgroundFile,
                                                            const std::string& thumbFile);
    // Autoreleased; null without a background or a thumb.
    [[nodiscard]] static VLSlider* sliderWithBackgroundSprite(VLSprite* background, VLMenuItem* thumb);

    [[nodiscard]] bool initWithBackgroundFile(const std::string& backgroundFile,
                                              const std::string& thumbFile);
    [[nodiscard]] bool initWithBackgroundSprite(VLSprite* background, VLMenuItem* thumb);

    float value() const { return _value; }
    // Clamps to 0..1 (a value that is not a number counts as 0), moves the thumb there and tells the
    // delegate, whether or not the value changed.
    void setValue(float value);

    VLSliderControlDelegate* delegate() const { return _delegate; }
    template <VLRefImplementing<VLSliderControlDelegate> T>
    void setDelegate(T* delegate) {
        _delegateObject = delegate;
        _delegate = delegate;
    }
    void setDelegate(std::nullptr_t) {
        _delegateObject = nullptr;
        _delegate = nullptr;
    }

    // The value follows the finger while it moves; `increments` is kept but does not step the value.
    void setChangeValueOnTouchMoved(bool changeOnMove, float increments);
    bool IsSetToChangeValueOnMoved() const { return mIsSetToChangeValueOnMoved; }
    void setIsSetToChangeValueOnMoved(bool changeOnMove) { mIsSetToChangeValueOnMoved = changeOnMove; }
    bool IsSetValueOnEnd() const { return mIsSetValueOnEnd; }
    void setIsSetValueOnEnd(bool setOnEnd) { mIsSetValueOnEnd = setOnEnd; }
    float increment() const { return mIncrement; }

    float minX() const { return _minX; }
    float maxX() const { return _maxX; }
    VLMenuItem* thumb() const { return _thumb.get(); }
    VLSprite* background() const { return _bg.get(); }

    // Visible, and the point (in the slider's space) lies on the background or on the thumb.
    bool isTouchForMe(CGPoint point) const;
    // The touch in the slider's space.
    CGPoint locationFromTouch(const VLTouch* touch) const;

    void registerWithTouchDispatcher() override;
    int mouseDelegatePriority() const { return kTouchPriority; }

    bool vlTouchBegan(VLTouch* touch, VLEvent* event) override;
    void vlTouchMoved(VLTouch* touch, VLEvent* event) override;
    void vlTouchEnded(VLTouch* touch, VLEvent* event) override;
    // A touch taken away ends as a lift does, so the thumb never stays pressed or off its range.
    void vlTouchCancelled(VLTouch* touch, VLEvent* event) override { vlTouchEnded(touch, event); }
    unsigned touchPhases() const override { return VLTouchAllPhases; }

private:
    // The value the thumb's x stands for; 0 when the thumb leaves no range to move in.
    float valueForThumb() const;
    void followFinger(float x);

    float _value = 0;
    RefPtr<Ref> _delegateObject;
    VLSliderControlDelegate* _delegate = nullptr;
    float _minX = 0;
    float _maxX = 0;
    RefPtr<VLMenuItem> _thumb;
    RefPtr<VLSprite> _bg;
    float mIncrement = 0;
    bool mIsSetToChangeValueOnMoved = false;
    bool mIsSetValueOnEnd = true;
};
