/*
 * Keeps the sprites of a button in step with its TouchButton by polling: init schedules watchSelf,
 * which reads the button's status, active and value and sets sprite visibility from them. Nothing
 * is pushed from the button, so a state that begins and ends between two runs leaves no trace on
 * screen. The setters funnel through replaceSprite, which also resizes the base. Any sprite or the
 * button may be null, and that part is then skipped.
 */
#include "ui/controls/TouchButtonSkinnedBase.h"

#include "ui/controls/TouchButton.h"

bool TouchButtonSkinnedBase::init() {
    if (!VLSprite::init())
        return false;
    schedule(&TouchButtonSkinnedBase::watchSelf);
    return true;
}

TouchButtonSkinnedBase* TouchButtonSkinnedBase::baseWithFile(const std::string& image) {
    auto* base = newAutoreleased<TouchButtonSkinnedBase>();
    if (!base->init())
        return nullptr;
    // Three separate sprites of the same image, since each look is a child with its own z-order
    // and visibility.
    VLSprite* normal = VLSprite::spriteWithFile(image);
    VLSprite* pressed = VLSprite::spriteWithFile(image);
    VLSprite* activated = VLSprite::spriteWithFile(image);
    if (!normal || !pressed || !activated)
        return nullptr;
    base->setDefaultSprite(normal);
    base->setPressSprite(pressed);
    base->setActivatedSprite(activated);
    // An image of 100 by 40 gives a touch area from (-50, -20) to (50, 20), centred on the same
    // origin as the looks.
    const CGSize size = normal->contentSize();
    auto* button = newAutoreleased<TouchButton>();
    if (!button->initWithRect({{-size.width / 2, -size.height / 2}, size}))
        return nullptr;
    base->setButton(button);
    base->setAnchorPoint({0, 0});
    return base;
}

void TouchButtonSkinnedBase::replaceSprite(RefPtr<VLSprite>& slot, VLSprite* sprite, int z) {
    // Held first, so that the incoming sprite stays alive while the old one is taken off, even
    // when both are the same sprite.
    const RefPtr<VLSprite> incoming(sprite);
    if (slot)
        slot->removeFromParentAndCleanup(true);
    slot = incoming;
    if (!slot)
        return;
    addChild(slot.get(), z);
    // This runs the override below, so the default sprite is resized to the newest sprite too,
    // whichever slot that one fills.
    setContentSize(slot->contentSize());
}

void TouchButtonSkinnedBase::setDefaultSprite(VLSprite* sprite) {
    replaceSprite(_defaultSprite, sprite, kDefaultZ);
}

void TouchButtonSkinnedBase::setActivatedSprite(VLSprite* sprite) {
    replaceSprite(_activatedSprite, sprite, kActivatedZ);
}

void TouchButtonSkinnedBase::setDisabledSprite(VLSprite* sprite) {
    replaceSprite(_disabledSprite, sprite, kDisabledZ);
}

void TouchButtonSkinnedBase::setPressSprite(VLSprite* sprite) {
    replaceSprite(_pressSprite, sprite, kPressedZ);
}

void TouchButtonSkinnedBase::setButton(TouchButton* button) {
    const RefPtr<TouchButton> incoming(button);
    if (_button)
        _button->removeFromParentAndCleanup(true);
    _button = incoming;
    if (_button)
        addChild(_button.get(), kButtonZ);
}

void TouchButtonSkinnedBase::setContentSize(CGSize size) {
    VLSprite::setContentSize(size);
    if (_defaultSprite)
        _defaultSprite->setContentSize(size);
}

void TouchButtonSkinnedBase::watchSelf(float) {
    if (!_button)
        return;
    // Status is tested before anything else, so an unusable button shows neither a new press nor a
    // change of value; the other sprites keep the visibility they had.
    if (!_button->status()) {
        if (_disabledSprite)
            _disabledSprite->setVisible(true);
        return;
    }
    // A usable button never keeps the disabled look of an earlier state.
    if (_disabledSprite)
        _disabledSprite->setVisible(false);
    // Active comes before value: a toggled-on button looks pressed while held and activated only
    // afterwards.
    if (_button->active()) {
        if (_defaultSprite)
            _defaultSprite->setVisible(false);
        if (_pressSprite)
            _pressSprite->setVisible(true);
        return;
    }
    if (_pressSprite)
        _pressSprite->setVisible(false);
    if (_button->value()) {
        if (_activatedSprite)
            _activatedSprite->setVisible(true);
        return;
    }
    if (_activatedSprite)
        _activatedSprite->setVisible(false);
    if (_defaultSprite)
        _defaultSprite->setVisible(true);
}
