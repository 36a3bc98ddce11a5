/*
 * A slider built as a touch layer with two children, a background and a menu item used as the
 * thumb. The factories run the init methods, which end in initWithBackgroundSprite, where the
 * thumb's range is worked out. During a drag the thumb's x is the working state: followFinger
 * moves it, valueForThumb reads a value back from it, and setValue clamps that value, puts the
 * thumb where it belongs and tells the delegate. Delegate calls can release objects, so the touch
 * handlers hold the slider while they run.
 */
#include "ui/widgets/VLSlider.h"

#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>

VLSlider* VLSlider::sliderWithBackgroundFile(const std::string& backgroundFile,
                                             const std::string& thumbFile) {
    auto* slider = newAutoreleased<VLSlider>();
    return slider->initWithBackgroundFile(backgroundFile, thumbFile) ? slider : nullptr;
}

VLSlider* VLSlider::sliderWithBackgroundSprite(VLSprite* background, VLMenuItem* thumb) {
    auto* slider = newAutoreleased<VLSlider>();
    return slider->initWithBackgroundSprite(background, thumb) ? slider : nullptr;
}

bool VLSlider::initWithBackgroundFile(const std::string& backgroundFile, const std::string& thumbFile) {
    VLSprite* background = VLSprite::spriteWithFile(backgroundFile);
    VLSprite* normal = VLSprite::spriteWithFile(thumbFile);
    // The thumb's file is loaded into two separate sprites because the tint below belongs to the
    // pressed one alone.
    VLSprite* pressed = VLSprite::spriteWithFile(thumbFile);
    if (pressed)
        pressed->setColor(kPressedThumbColor);
    VLMenuItemSprite* thumb =
        normal && pressed ? VLMenuItemSprite::itemWithNormalSprite(normal, pressed) : nullptr;
    if (!background || !thumb) {
        platform::Log::error("VLSlider: no slider of %s and %s", backgroundFile.c_str(), thumbFile.c_str());
        return false;
    }
    return initWithBackgroundSprite(background, thumb);
}

bool VLSlider::initWithBackgroundSprite(VLSprite* background, VLMenuItem* thumb) {
    if (!background || !thumb || !VLLayer::init())
        return false;
    _value = 0;
    mIncrement = 0;
    mIsSetToChangeValueOnMoved = false;
    mIsSetValueOnEnd = true;
    setTouchMode(kVLTouchesOneByOne);
    setTouchPriority(kTouchPriority);
    setTouchSwallow(true);
    setTouchEnabled(true);

    _bg = background;
    _thumb = thumb;
    const CGSize size = background->contentSize();
    setContentSize(size);
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint({0.5f, 0.5f});
    background->setPosition({size.width / 2, size.height / 2});
    addChild(background);
    // Half a thumb is kept free at each end: a background 200 wide with a thumb 40 wide gives a
    // range of 20 to 180.
    _minX = thumb->contentSize().width / 2;
    _maxX = size.width - _minX;
    thumb->setPosition({_minX, size.height / 2});
    addChild(thumb);
    return true;
}

void VLSlider::setValue(float value) {
    // NaN fails both comparisons and so becomes 0. With a range of 20 to 180, a value of 0.25 puts
    // the thumb at 20 + 0.25 * 160 = 60.
    _value = value > 1 ? 1 : (value >= 0 ? value : 0);
    if (_thumb)
        _thumb->setPosition({_minX + _value * (_maxX - _minX), _thumb->position().y});
    // Kept for the call: the delegate may let go of the slider.
    const RefPtr<Ref> keep = _delegateObject;
    if (_delegate)
        _delegate->valueChanged(_value, tag());
}

void VLSlider::setChangeValueOnTouchMoved(bool changeOnMove, float increments) {
    mIsSetToChangeValueOnMoved = changeOnMove;
    mIncrement = increments;
}

bool VLSlider::isTouchForMe(CGPoint point) const {
    if (!visible())
        return false;
    return (_bg && _bg->boundingBox().containsPoint(point)) ||
           (_thumb && _thumb->boundingBox().containsPoint(point));
}

CGPoint VLSlider::locationFromTouch(const VLTouch* touch) const {
    return convertTouchToNodeSpace(touch);
}

void VLSlider::registerWithTouchDispatcher() {
    VLDirector::sharedDirector()->touchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

// The inverse of setValue's placing: in a range of 20 to 180, a thumb at 60 gives 40 / 160 = 0.25.
// The result is not clamped here; setValue does that.
float VLSlider::valueForThumb() const {
    const float range = _maxX - _minX;
    if (!_thumb || !(range > 0))
        return 0;
    return (_thumb->position().x - _minX) / range;
}

void VLSlider::followFinger(float x) {
    _thumb->setPosition({x, _thumb->position().y});
    if (!mIsSetToChangeValueOnMoved)
        return;
    const float value = valueForThumb();
    // Without this check a move that leaves the value as it was would still reach the delegate,
    // since setValue reports unconditionally.
    if (value != _value)
        setValue(value);
}

bool VLSlider::vlTouchBegan(VLTouch* touch, VLEvent*) {
    const CGPoint point = locationFromTouch(touch);
    if (!_thumb || !isTouchForMe(point))
        return false;
    const RefPtr<VLSlider> keep(this);
    _thumb->selected();
    followFinger(point.x);
    return true;
}

void VLSlider::vlTouchMoved(VLTouch* touch, VLEvent*) {
    const CGPoint point = locationFromTouch(touch);
    if (!_thumb || std::isnan(point.x))
        return;
    const RefPtr<VLSlider> keep(this);
    // A fast drag past an end reports its first point beyond it: the thumb stops at that end, not at the
    // last point the finger was seen inside the range.
    followFinger(std::clamp(point.x, _minX, std::max(_minX, _maxX)));
}

void VLSlider::vlTouchEnded(VLTouch*, VLEvent*) {
    if (!_thumb)
        return;
    const RefPtr<VLSlider> keep(this);
    _thumb->unselected();
    if (mIsSetValueOnEnd)
        setValue(valueForThumb());
    // Read again after setValue, whose valueChanged call may have cleared the delegate.
    if (_delegate)
        _delegate->valueSettled(_value, tag());
}
