#include "ui/controls/TouchButtonSkinnedBase.h"

#include "ui/controls/TouchButton.h"

bool TouchButtonSkinnedBase::init() {
    if (!VLSprite::init())
        return false;
    schedule(&TouchButtonSkinnedBase::watchSelf);
    return true;
}

void TouchButtonSkinnedBase::replaceSprite(RefPtr<VLSprite>& slot, VLSprite* sprite, int z) {
    const RefPtr<VLSprite> incoming(sprite);
    if (slot)
        slot->removeFromParentAndCleanup(true);
    slot = incoming;
    if (!slot)
        return;
    addChild(slot.get(), z);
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
    if (!_button->status()) {
        if (_disabledSprite)
            _disabledSprite->setVisible(true);
        return;
    }
    // A usable button never keeps the disabled look of an earlier state.
    if (_disabledSprite)
        _disabledSprite->setVisible(false);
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
